#pragma once
// What the engineer is told when the installed driver cannot be created: every text in one place, each
// saying what happened and what to do about it, in the engineer's words rather than the system's codes.
// None ends with a full stop: the error display adds its own.

#include <string>
#include <vector>

// The bitness of this program, "32" or "64", and of the other build.
std::u16string OwnBitness();
std::u16string OtherBitness();

// No class under the ProgID on this computer, in either bitness's view.
std::u16string DriverNotInstalledText(const std::u16string& progId);

// Registered for programs of the other bitness only ("32" or "64").
std::u16string DriverOfOtherBitnessText(const std::u16string& progId, const std::u16string& driverBitness);

// The registration is there but broken: its server file is gone (serverFile names it) or a key or value
// of it is missing or unreadable (code, as the system gave it).
std::u16string DriverServerFileMissingText(const std::u16string& progId, const std::u16string& serverFile);
std::u16string DriverRegistrationDamagedText(const std::u16string& progId, long code);

// The system refused this user the driver's registration or its file.
std::u16string DriverAccessDeniedText(const std::u16string& progId);

// The driver's server is registered and there, but it did not start or load (the system's text given).
std::u16string DriverDoesNotStartText(const std::u16string& progId, long code,
                                      const std::u16string& systemText);

// A licensed driver without its licence on this computer.
std::u16string DriverNotLicensedText(const std::u16string& progId);

// More than one installed class answers the contract: each by its ProgID and server file.
struct DriverCandidateName {
    std::u16string progId;
    std::u16string serverFile;
};
std::u16string SeveralDriversText(const std::vector<DriverCandidateName>& candidates);
