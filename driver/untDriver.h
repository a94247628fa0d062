#pragma once
// The one driver instance of the process and the thin layer over it: result codes become errors that
// carry the driver's own description, single fields of the register's tables are read and written on
// row 1, and the register is asked whether it supports a fiscal drive.

#include "driver/QuorvelLib_TLB.h"

#include <functional>
#include <memory>
#include <string>

// The process-wide driver instance, or nullptr outside the main window's lifetime.
extern TQuorvel* Driver;

// Makes the control behind a new driver instance. The program installs its own choice at start (the
// simulated register, or the installed control on Windows); tests install theirs.
using DriverBackendFactory = std::function<std::unique_ptr<IQuorvelDispatch>()>;
void SetDriverBackendFactory(DriverBackendFactory factory);

// Creates the instance if there is none; a failure to create the control propagates and Driver stays
// nullptr. Without an installed factory there is nothing to create: that is a creation error too.
void CreateDriver();
// Releases the instance; afterwards Driver is nullptr.
void FreeDriver();

// Raises Exception "Ошибка <code>, <ResultCodeDescription>" when the code is not 0.
void CheckDriverResult(int32_t resultCode);
// The message CheckDriverResult raises for a code, with the description the driver gives now.
std::u16string DriverResultMessage(int32_t resultCode);
// Whether a result code says that the exchange with the register failed, so that nobody knows what the
// register did with the call: the driver's own codes are negative, and the simulated register answers
// 1, "Нет связи с ККТ". Any other code is the register's refusal, and a refusal changes nothing.
bool IsExchangeFailure(int32_t resultCode);

std::u16string ReadTableStr(int32_t table, int32_t field);
void WriteTableStr(int32_t table, int32_t field, const std::u16string& value);
int32_t ReadTableInt(int32_t table, int32_t field);
void WriteTableInt(int32_t table, int32_t field, int32_t value);
// The two writes that answer the result code instead of raising it, for a caller that must tell a
// refusal from a failed exchange. A failing automation call still raises.
int32_t WriteTableStrResult(int32_t table, int32_t field, const std::u16string& value);
int32_t WriteTableIntResult(int32_t table, int32_t field, int32_t value);

// Whether model parameter 71 reads as true. Raises nothing of its own.
bool IsFNSupported();
