// A control registered for programs of the other bitness only: the ProgID KktReg.OtherBitness with the
// class {5F0C9E27-3B1D-4C8A-9E6F-7A2B4C1D0E93}, written into the other bitness's view of the registry
// (as a 32-bit control's installer does on 64-bit Windows), must give a message that names the bitness
// to take, not the bare "Class not registered"; a ProgID registered nowhere is a driver not installed.

#include "driver/com/ClassBitness.h"
#include "driver/com/ComDispatch.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

constexpr bool k64Bit = sizeof(void*) == 8;
const std::wstring kProgId = L"KktReg.OtherBitness";
const std::wstring kClassId = L"{5F0C9E27-3B1D-4C8A-9E6F-7A2B4C1D0E93}";

REGSAM OtherView() {
    return k64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

void SetDefault(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | OtherView(), nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

void DeleteTree(const std::wstring& key) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS | OtherView(), &root) != ERROR_SUCCESS)
        return;
    RegDeleteTreeW(root, key.c_str());
    RegCloseKey(root);
}

std::u16string Text(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

std::string CreationError(const std::u16string& progId) {
    try {
        CreateComDispatch(progId);
    } catch (const EOleException& error) {
        return ToUtf8(error.Message());
    }
    return "created";
}

class ClassBitnessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SetDefault(kProgId + L"\\CLSID", kClassId));
        ASSERT_NO_FATAL_FAILURE(
            SetDefault(L"CLSID\\" + kClassId + L"\\InprocServer32", L"C:\\driver\\other.dll"));
    }
    void TearDown() override {
        DeleteTree(kProgId);
        DeleteTree(L"CLSID\\" + kClassId);
    }
};

TEST_F(ClassBitnessTest, TheRegistrationIsFoundInTheOtherViewOnly) {
    EXPECT_EQ(InProcessClassBitness(Text(kProgId), RegistryView::Own), u"");
    EXPECT_EQ(InProcessClassBitness(Text(kProgId), RegistryView::Other), k64Bit ? u"32" : u"64");
}

TEST_F(ClassBitnessTest, CreatingItSaysWhichBitnessToTake) {
    const std::string expected =
        k64Bit ? "Драйвер ККТ «KktReg.OtherBitness» установлен только для 32-разрядных программ, а эта "
                 "программа 64-разрядная. Запустите 32-разрядную сборку kktreg (win32)"
               : "Драйвер ККТ «KktReg.OtherBitness» установлен только для 64-разрядных программ, а эта "
                 "программа 32-разрядная. Запустите 64-разрядную сборку kktreg (win64)";
    EXPECT_EQ(CreationError(Text(kProgId)), expected);
}

TEST(ClassBitness, AProgIdRegisteredNowhereIsADriverNotInstalled) {
    const std::string error = CreationError(u"KktReg.NowhereAtAll");
    EXPECT_EQ(error.rfind("Драйвер ККТ «KktReg.NowhereAtAll» не установлен на этом компьютере. ", 0), 0u)
        << error;
    EXPECT_EQ(error.find("установлен только для"), std::string::npos) << error;
}

} // namespace
