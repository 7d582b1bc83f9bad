#include "programs/program_name.h"

#include <cstring>

ProgramName::ProgramName(const char* text) {
    for (Text& copy : fCopies)
        for (std::atomic<char>& character : copy) character.store('\0', std::memory_order_relaxed);
    set(text);
}

void ProgramName::set(const char* text) {
    int length = 0;
    while (length < kProgramNameMax && text[length] != '\0') ++length;

    if (fRenaming.exchange(true, std::memory_order_acquire)) return;
    // Release order throughout: a reader that sees any character of the new
    // name also sees the count before it, and so knows to read again.
    const std::uint32_t renames = fRenames.load(std::memory_order_relaxed);
    fRenames.store(renames + 1, std::memory_order_release);
    write(fCopies[0], text, length);
    fRenames.store(renames + 2, std::memory_order_release);
    write(fCopies[1], text, length);
    fRenaming.store(false, std::memory_order_release);
}

void ProgramName::write(Text& copy, const char* text, int length) {
    for (int i = 0; i < length; ++i) copy[i].store(text[i], std::memory_order_release);
    copy[length].store('\0', std::memory_order_release);
}

void ProgramName::copyTo(char* destination, int size) const {
    char name[kProgramNameMax + 1];
    for (;;) {
        const std::uint32_t renames = fRenames.load(std::memory_order_acquire);
        const Text& copy = fCopies[renames & 1];
        int length = 0;
        while (length < kProgramNameMax && (name[length] = copy[length].load(std::memory_order_acquire)) != '\0')
            ++length;
        name[length] = '\0';
        if (fRenames.load(std::memory_order_relaxed) == renames) break;
    }
    int length = static_cast<int>(std::strlen(name));
    if (size < 1) return;
    if (length > size - 1) {
        length = size - 1;
        // Not inside a character: a UTF-8 continuation byte (10xxxxxx) at the
        // cut belongs to the character before it, which goes too.
        for (int back = 0; back < 3 && length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80; ++back)
            --length;
    }
    std::memcpy(destination, name, static_cast<std::size_t>(length));
    destination[length] = '\0';
}
