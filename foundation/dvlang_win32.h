#pragma once
// Win32 only: the resource module and the system's side of language selection.
#include <windows.h>

#include <string>

#include "foundation/dvlang.h"

namespace kestrova {

// The loader, the locale functions and the program file of this process.
languagesystem& systemlanguage();

// The module texts come from: the loaded language module, or the program.
HMODULE resourcemodule();
// Back to the program's own texts (the language module is unloaded).
void unloadlanguagemodule();
// A string-table text from the resource module; a text the module lacks comes
// from the program's built-in English table; empty when neither has it.
std::wstring resourcestring(unsigned id);

// The steps with the system's registry and loader.
bool startuplanguage();
void followmachinelanguage();
bool switchlanguage(std::uint32_t locale);

}  // namespace kestrova
