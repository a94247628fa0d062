// The system's text for an HRESULT as the error display receives it: the line break and the one final
// full stop taken off (the display adds its own), the code where the system has no text, inserts filled.
// The first table's texts are Wine's English ones, given literally; texts with inserts are compared with
// what the system's own FormatMessage makes of them, since Windows words them differently.

#include "driver/com/ComError.h"
#include "driver/com/ClassBitness.h"
#include "driver/com/ComDispatch.h"

#include "platform/runtime/Exception.h"

#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

TEST(ComError, TheSystemsTextLosesItsLineBreakAndOneFullStop) {
    const struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        {E_FAIL, "Call failed"},                    // "Call failed.\r\n"
        {E_ACCESSDENIED, "Access denied"},          // "Access denied.\r\n"
        {E_OUTOFMEMORY, "Out of memory"},           // "Out of memory.\r\n"
        {DISP_E_UNKNOWNNAME, "OLE error 80020006"}, // no text in Wine
        {CO_E_CLASSSTRING, "OLE error 800401F3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUtf8(SystemErrorText(c.code)), c.text);
    }
}

// The system's text with its inserts filled the way FormatMessage itself fills them, line break and one
// full stop taken off: Windows and Wine word these texts differently.
std::string FormattedBySystem(HRESULT code, const wchar_t* insert) {
    wchar_t* buffer = nullptr;
    DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(insert)};
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        reinterpret_cast<va_list*>(arguments));
    std::u16string text(reinterpret_cast<const char16_t*>(buffer), length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() <= u' ' || text.back() == u'.'))
        text.pop_back();
    return ToUtf8(text);
}

TEST(ComError, TheSystemsTextHasItsInsertsFilledOrTakenOut) {
    const HRESULT badImage = HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT); // "Bad EXE format for %1."
    const std::string filled = ToUtf8(SystemErrorText(badImage, u"C:\\Драйвер\\driver.dll"));
    EXPECT_EQ(filled, FormattedBySystem(badImage, L"C:\\Драйвер\\driver.dll"));
    EXPECT_NE(filled.find("C:\\Драйвер\\driver.dll"), std::string::npos) << filled;
    const std::string without = ToUtf8(SystemErrorText(badImage));
    EXPECT_EQ(without.find('%'), std::string::npos) << without;
    EXPECT_FALSE(without.empty() || without.front() == ' ' || without.back() == ' ') << without;
}

// A server registered in this program's own view whose file the system cannot load as an image of its
// bitness: CoGetClassObject answers 0x800700C1 on Windows. Wine answers E_ACCESSDENIED for any file it
// cannot load, so the creation error is raised here with the code Windows gives.
class BadImageTest : public testing::Test {
protected:
    const std::u16string kProgId = u"KktReg.BadImage";
    const std::wstring kClassId = L"{0E5B7A43-61C2-4D8F-A1B9-3C7D2E4F5A60}";

    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        FPath = std::wstring(temp, length) + L"kktreg bad image.dll";
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"KktReg.BadImage");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + kClassId).c_str());
        DeleteFileW(FPath.c_str());
    }

    // Registers the class with the file as its server, the file holding these bytes.
    void Install(const std::string& bytes) {
        FILE* file = _wfopen(FPath.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        SetDefault(L"KktReg.BadImage\\CLSID", kClassId);
        SetDefault(L"CLSID\\" + kClassId + L"\\InprocServer32", FPath);
    }

    std::string CreationError(HRESULT code = HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)) {
        try {
            RaiseCreationError(kProgId, code);
        } catch (const Exception& error) {
            return ToUtf8(error.Message());
        }
        return "<no error>";
    }

    // The error of creating the class for real.
    std::string Created() {
        try {
            CreateComDispatch(kProgId);
        } catch (const Exception& error) {
            return ToUtf8(error.Message());
        }
        return "<no error>";
    }

    std::wstring FPath;

private:
    static void SetDefault(const std::wstring& key, const std::wstring& value) {
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// The first bytes of an executable image for a machine: the DOS header pointing at the PE header.
std::string ImageHeader(uint16_t machine) {
    std::string bytes(0x40, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes += std::string("PE\0\0", 4);
    bytes += static_cast<char>(machine & 0xFF);
    bytes += static_cast<char>(machine >> 8);
    bytes += std::string(64, '\0');
    return bytes;
}

TEST_F(BadImageTest, AServerOfTheOtherBitnessInOurOwnViewGetsTheBitnessMessage) {
    constexpr bool k64Bit = sizeof(void*) == 8;
    ASSERT_NO_FATAL_FAILURE(
        Install(ImageHeader(k64Bit ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)));
    EXPECT_EQ(CreationError(),
              k64Bit ? "Драйвер ККТ «KktReg.BadImage» установлен только для 32-разрядных программ, а эта "
                       "программа 64-разрядная. Запустите 32-разрядную сборку kktreg (win32)"
                     : "Драйвер ККТ «KktReg.BadImage» установлен только для 64-разрядных программ, а эта "
                       "программа 32-разрядная. Запустите 64-разрядную сборку kktreg (win64)");
}

TEST_F(BadImageTest, AServerThatIsNoImageDoesNotStartAndIsToBeReinstalled) {
    ASSERT_NO_FATAL_FAILURE(Install("не библиотека"));
    const HRESULT badImage = HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(CreationError(), "Драйвер ККТ «KktReg.BadImage» установлен, но не запускается: " +
                                   FormattedBySystem(badImage, FPath.c_str()) +
                                   " (код 800700C1). Переустановите драйвер ККТ установщиком производителя "
                                   "кассы, с правами администратора; если это не поможет, обратитесь к "
                                   "производителю драйвера");
}

// The failures a new user meets when creating the driver, each saying what happened and what to do. The
// class KktReg.BadImage is registered with its server file (which a row may delete first) or only its
// ProgID; created for real where Wine can give the failure, else raised with the code Windows gives.
TEST_F(BadImageTest, EachCreationFailureSaysWhatHappenedAndWhatToDo) {
    const std::string reinstall = "Переустановите драйвер ККТ установщиком производителя кассы, с правами "
                                  "администратора";
    const std::string path = ToUtf8(std::u16string(FPath.begin(), FPath.end()));
    ASSERT_NO_FATAL_FAILURE(Install("не библиотека"));

    // Its server file gone: Windows answers "module not found", Wine, for a file it cannot load, also
    // E_ACCESSDENIED.
    DeleteFileW(FPath.c_str());
    const std::string missing = "Регистрация драйвера ККТ «KktReg.BadImage» повреждена: нет файла драйвера " +
                                path + ". " + reinstall;
    EXPECT_EQ(Created(), missing);
    EXPECT_EQ(CreationError(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)), missing);
    EXPECT_EQ(CreationError(E_ACCESSDENIED), missing);

    // The file there, but this user may not read it or its registration.
    ASSERT_NO_FATAL_FAILURE(Install("не библиотека"));
    EXPECT_EQ(
        CreationError(E_ACCESSDENIED),
        "Нет доступа к драйверу ККТ «KktReg.BadImage»: Windows отказала этому пользователю в доступе к его "
        "регистрации или файлу. Запустите kktreg от имени пользователя, которому разрешено работать с "
        "драйвером, или попросите администратора переустановить драйвер для всех пользователей");
    // A local server that did not start.
    EXPECT_EQ(
        CreationError(CO_E_SERVER_EXEC_FAILURE),
        "Драйвер ККТ «KktReg.BadImage» установлен, но не запускается: " +
            ToUtf8(SystemErrorText(CO_E_SERVER_EXEC_FAILURE, std::u16string(FPath.begin(), FPath.end()))) +
            " (код 80080005). " + reinstall + "; если это не поможет, обратитесь к производителю драйвера");
    // A failure no user can act on keeps the system's text.
    EXPECT_EQ(CreationError(E_NOINTERFACE), ToUtf8(SystemErrorText(E_NOINTERFACE)) + ": KktReg.BadImage");

    // Only the ProgID left of the registration: the system's "invalid class string".
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + kClassId).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"KktReg.BadImage\\CLSID");
    EXPECT_EQ(Created(),
              "Регистрация драйвера ККТ «KktReg.BadImage» в реестре Windows повреждена или неполна "
              "(код 800401F3). " +
                  reinstall);
}

} // namespace
