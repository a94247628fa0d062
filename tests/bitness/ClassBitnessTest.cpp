// A control registered for programs of the other bitness only: the ProgID KktReg.OtherBitness with the
// class {5F0C9E27-3B1D-4C8A-9E6F-7A2B4C1D0E93}, written into the other bitness's view of the registry
// (as a 32-bit control's installer does on 64-bit Windows), must give a message that names the bitness
// to take, not the bare "Class not registered"; a ProgID registered nowhere is a driver not installed.
// The same message where the ProgID is seen by programs of both bitnesses, as Windows 7 and later share
// it, with or without the class's bare key in the program's own view.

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

// The program's own view, named as plainly as the other one.
REGSAM OwnView() {
    return k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

void SetDefault(const std::wstring& key, const std::wstring& value, REGSAM view = OtherView()) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

void DeleteTree(const std::wstring& key, REGSAM view = OtherView()) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS | view, &root) != ERROR_SUCCESS)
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

const std::string kTakeTheOtherBuild =
    k64Bit ? "Драйвер ККТ «KktReg.OtherBitness» установлен только для 32-разрядных программ, а эта "
             "программа 64-разрядная. Запустите 32-разрядную сборку kktreg (win32)"
           : "Драйвер ККТ «KktReg.OtherBitness» установлен только для 64-разрядных программ, а эта "
             "программа 32-разрядная. Запустите 64-разрядную сборку kktreg (win64)";

TEST_F(ClassBitnessTest, CreatingItSaysWhichBitnessToTake) {
    EXPECT_EQ(CreationError(Text(kProgId)), kTakeTheOtherBuild);
}

// Since Windows 7 the ProgID keys are shared by both views, so the ProgID the other bitness's installer
// wrote is this program's too, and the class is looked up: the class {5F0C9E27-...} is the other view's
// alone, or its key is in the program's own view too without any server's key under it (left there by a
// driver of this bitness that was removed). Asked for an in-process or a local server, the system may
// then answer that the server's key is missing (REGDB_E_KEYMISSING) rather than that the class is not
// registered; the message is the same.
TEST_F(ClassBitnessTest, AProgIdThatBothBitnessesSeeStillSaysWhichBitnessToTake) {
    struct Case {
        const char* name;
        bool classKeyInTheOwnView;
    };
    const Case cases[] = {
        {"the class in the other view only", false},
        {"the class's key in the own view too, without a server", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        struct Cleanup {
            ~Cleanup() {
                DeleteTree(kProgId, OwnView());
                DeleteTree(L"CLSID\\" + kClassId, OwnView());
            }
        } cleanup;
        ASSERT_NO_FATAL_FAILURE(SetDefault(kProgId + L"\\CLSID", kClassId, OwnView()));
        if (each.classKeyInTheOwnView) {
            ASSERT_NO_FATAL_FAILURE(SetDefault(L"CLSID\\" + kClassId, L"Драйвер ККТ", OwnView()));
        }
        EXPECT_EQ(InProcessClassBitness(Text(kProgId), RegistryView::Own), u"");
        EXPECT_EQ(InProcessClassBitness(Text(kProgId), RegistryView::Other), k64Bit ? u"32" : u"64");
        EXPECT_EQ(CreationError(Text(kProgId)), kTakeTheOtherBuild);
    }
}

TEST(ClassBitness, AProgIdRegisteredNowhereIsADriverNotInstalled) {
    const std::string error = CreationError(u"KktReg.NowhereAtAll");
    EXPECT_EQ(error.rfind("Драйвер ККТ «KktReg.NowhereAtAll» не установлен на этом компьютере. ", 0), 0u)
        << error;
    EXPECT_EQ(error.find("установлен только для"), std::string::npos) << error;
}

} // namespace
