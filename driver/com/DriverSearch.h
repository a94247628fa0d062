#pragma once
// The installed driver found by the contract when the class the program is built for is not registered
// under its ProgID: a maker registers its driver under a ProgID of its own. Every class registered with
// a type library, in both bitnesses' views of the registry, is a candidate when its type library (read as
// data only: nothing is created and no server is loaded) shows a default dispatch interface that answers
// the contract (ContractMatch.h). A class of the other bitness counts too, so that creating it still
// tells the engineer which build to take.

#include "driver/com/ClassRegistry.h"

#include <cstddef>
#include <string>
#include <vector>

struct FoundDriver {
    std::u16string progId;     // the version-independent ProgID where the class has one
    std::u16string serverFile; // its in-process server, else its local server
    std::u16string classId;    // "{...}"
    RegistryView view;         // the first view it was found in, our own before the other
};

// What a search went through, for the tests and the benchmark.
struct DriverSearchCounts {
    size_t classes = 0;            // class keys enumerated, both views
    size_t classesWithLibrary = 0; // of them, those that name a type library
    size_t librariesLoaded = 0;    // type library files read, each once
};

// Every class that answers the contract, each once however often it is registered: a class in both
// views is the one of our own view.
std::vector<FoundDriver> FindDriversByContract(DriverSearchCounts* counts = nullptr);

// The ProgID the program creates: the setting (KKTREG_PROGID) whenever given; else the built one where
// it is registered; else the one class found by the contract; else, with none found, the built one again,
// whose creation then says the driver is not installed. Several found: raises EOleException naming them
// and how to choose one.
std::u16string ChooseDriverProgId(const std::u16string& setting, const std::u16string& built);
