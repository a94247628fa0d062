#pragma once
// What the client tests know of the test COM server: its ProgID and the members it has besides the
// driver contract, which let a test see the raw VARIANTs that crossed the COM boundary.

// A simulated register in a fresh folder of its own per instance, behind IDispatch.
#define KKT_TEST_REGISTER_PROGID L"KktReg.TestRegister"
#define KKT_TEST_REGISTER_CLSID_TEXT L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}"

namespace TestMember {
// Keeps whatever VARIANT is put into it, and answers with it unchanged.
inline constexpr int Echo = 9001;
// The raw form of the VARIANT Echo holds, as text: "VT_BOOL -1", "VT_BSTR 5", "VT_I4 -7",
// "VT_DATE 45366.5", "VT_EMPTY".
inline constexpr int EchoShape = 9002;
// Text that makes Echo hold a VARIANT the client would never send: "VT_BOOL 1", "VT_I2 -7", "VT_UI1 200",
// "VT_UI4 4294967295", "VT_R8 2.5", "VT_NULL", "VT_BSTR null".
inline constexpr int EchoRaw = 9003;
// What reached the object since the log was last read, one entry per line: "names ReadTable",
// "put 223", "get 246", "call ReadTable".
inline constexpr int CallLog = 9004;
// How many objects of the server are alive.
inline constexpr int Instances = 9005;
} // namespace TestMember
