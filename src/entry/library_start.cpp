/*
 * Sets up process-wide state the library relies on: run() masks floating-point exceptions in both
 * the SSE and x87 control registers, then gives value_text the decimal separator of the user's
 * locale.
 */
#include "entry/library_start.h"

#include <xmmintrin.h>

#include "vst2/value_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace library_start {

void maskFloatingPointExceptions() noexcept {
    constexpr unsigned kSseExceptionMasks = 0x1F80;  // invalid, denormal, divide, overflow, underflow, precision
    _mm_setcsr(_mm_getcsr() | kSseExceptionMasks);

    constexpr unsigned short kX87ExceptionMasks = 0x3F;
    unsigned short controlWord = 0;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    controlWord = static_cast<unsigned short>(controlWord | kX87ExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
}

namespace {
// Accepts only one printable ASCII character. Null, empty, multi-byte or space text gives '.', so
// "," yields ',' but a two-byte separator falls back to '.'.
char usableSeparator(const char* text) {
    if (text && text[0] > ' ' && text[0] < 127 && text[1] == '\0') return text[0];
    return '.';
}
}  // namespace

char userDecimalSeparator() noexcept {
#if defined(_WIN32)
    char text[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) == 0) return '.';
    return usableSeparator(text);
#else
    // The locale the user's environment names, whatever the host set with setlocale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return '.';
    const char separator = usableSeparator(nl_langinfo_l(RADIXCHAR, user));
    // Freed only after the character has been copied out, because the text nl_langinfo_l returned
    // belongs to this locale.
    freelocale(user);
    return separator;
#endif
}

void run() noexcept {
    maskFloatingPointExceptions();
    value_text::setDecimalSeparator(userDecimalSeparator());
}

}  // namespace library_start
