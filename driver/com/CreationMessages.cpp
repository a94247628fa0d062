/*
 * Composes the Russian texts for a driver that cannot be created. These functions only join
 * strings: the caller has already found the cause and passes in the ProgID, code or file name.
 * Shared pieces name the driver, print the code and give the closing advice, so a change to one of
 * them changes each text that uses it.
 */
#include "driver/com/CreationMessages.h"

#include <cstdio>

namespace {

// Fixed when the program is built, so a 32-bit build reports 32 on 64-bit Windows as well.
constexpr bool kProgramIs64Bit = sizeof(void*) == 8;

// Always eight upper-case hexadecimal digits: 5 becomes "00000005", and a negative HRESULT shows
// its bit pattern, such as "80040154".
std::u16string Code(long code) {
    char text[16];
    std::snprintf(text, sizeof text, "%.8lX", static_cast<unsigned long>(code));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The nominative form, fit to open a sentence. Texts that need the driver in another grammatical
// case spell the phrase out themselves.
std::u16string Driver(const std::u16string& progId) {
    return u"Драйвер ККТ «" + progId + u"»";
}

// How to name a driver registered under a name of its own, for good rather than for one command window.
const std::u16string kHowToName = u"укажите его ProgID в переменной среды KKTREG_PROGID (например, командой "
                                  u"setx KKTREG_PROGID <ProgID>) и запустите kktreg снова";

// Starts with a capital, so it has to follow a finished sentence, while kHowToName starts in lower
// case and continues one. Neither ends with a full stop, because either may close a message.
const std::u16string kReinstall =
    u"Переустановите драйвер ККТ установщиком производителя кассы, с правами администратора";

} // namespace

std::u16string OwnBitness() {
    return kProgramIs64Bit ? u"64" : u"32";
}

std::u16string OtherBitness() {
    return kProgramIs64Bit ? u"32" : u"64";
}

// In a 64-bit build this names win64 as the present build and win32 as the one to take for a
// 32-bit driver.
std::u16string DriverNotInstalledText(const std::u16string& progId) {
    return Driver(progId) +
           u" не установлен на этом компьютере. Установите драйвер ККТ производителя кассы. " +
           u"Разрядность kktreg должна совпадать с разрядностью драйвера: эта сборка kktreg " + OwnBitness() +
           u"-разрядная (win" + OwnBitness() + u"), для " + OtherBitness() +
           u"-разрядного драйвера возьмите сборку win" + OtherBitness() +
           u". Если драйвер установлен под другим именем, " + kHowToName;
}

// driverBitness goes into the text as given, both as a word and in the build's name: "32" yields
// "win32".
std::u16string DriverOfOtherBitnessText(const std::u16string& progId, const std::u16string& driverBitness) {
    return Driver(progId) + u" установлен только для " + driverBitness +
           u"-разрядных программ, а эта программа " + OwnBitness() + u"-разрядная. Запустите " +
           driverBitness + u"-разрядную сборку kktreg (win" + driverBitness + u")";
}

std::u16string DriverServerFileMissingText(const std::u16string& progId, const std::u16string& serverFile) {
    return u"Регистрация драйвера ККТ «" + progId + u"» повреждена: нет файла драйвера " + serverFile +
           u". " + kReinstall;
}

std::u16string DriverRegistrationDamagedText(const std::u16string& progId, long code) {
    return u"Регистрация драйвера ККТ «" + progId + u"» в реестре Windows повреждена или неполна (код " +
           Code(code) + u"). " + kReinstall;
}

std::u16string DriverAccessDeniedText(const std::u16string& progId) {
    return u"Нет доступа к драйверу ККТ «" + progId +
           u"»: Windows отказала этому пользователю в доступе к его регистрации или файлу. Запустите kktreg "
           u"от "
           u"имени пользователя, которому разрешено работать с драйвером, или попросите администратора "
           u"переустановить драйвер для всех пользователей";
}

// systemText lands in mid-sentence, before the bracketed code, so it reads properly only without a
// full stop of its own.
std::u16string DriverDoesNotStartText(const std::u16string& progId, long code,
                                      const std::u16string& systemText) {
    return Driver(progId) + u" установлен, но не запускается: " + systemText + u" (код " + Code(code) +
           u"). " + kReinstall + u"; если это не поможет, обратитесь к производителю драйвера";
}

std::u16string DriverNotLicensedText(const std::u16string& progId) {
    return Driver(progId) + u" не может работать: на этом компьютере нет его лицензии. Установите лицензию "
                            u"драйвера или укажите ключ лицензии в переменной среды KKTREG_LICENSE_KEY";
}

// Two candidates A and B read as «A» (a.dll), «B» (b.dll). An empty list would leave nothing after
// the colon; ChooseDriverProgId calls this only with two or more.
std::u16string SeveralDriversText(const std::vector<DriverCandidateName>& candidates) {
    std::u16string text = u"На этом компьютере установлено несколько драйверов ККТ:";
    for (size_t i = 0; i < candidates.size(); ++i)
        text += (i == 0 ? u" «" : u", «") + candidates[i].progId + u"» (" + candidates[i].serverFile + u")";
    return text + u". Выберите нужный: " + kHowToName;
}
