// The outside programs the user chose per kind of file (the graphics program for ".BMP", the word
// processor for ".RTF"): stored under "<program key>\Extensions" as "<program> ^<extension>".
//
//     std::string program;
//     if (!GetExtensionProgram(".RTF", &program)) ... offer the default ...
//
// Main thread only.
#pragma once

#include <string>

// The stored program (environment %NAME% parts expanded). A stored program that no longer exists is
// dropped and false returned.
bool GetExtensionProgram(const char* extension, std::string* path);
bool SetExtensionProgram(const char* extension, const std::string& path);
