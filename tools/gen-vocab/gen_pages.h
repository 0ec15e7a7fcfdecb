// gen-vocab's pages: builds the starter pages, their scene picture and the core keys that open them from
// the pages source (data/vocab/pages.txt) into the database images, with the device's own page code. Runs
// after the starter source was read (the core keys are known) and the data folder was set (the scene
// picture is saved into SCENES\).
#pragma once

#include <string>

// data/vocab/pages.txt beside data/vocab/starter.txt.
std::string PagesSourceBeside(const std::string& starter_source);
// false, with "SOURCE:LINE: reason" on stderr, when a line cannot be used.
bool BuildStarterPages(const std::string& path);
