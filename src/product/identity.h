// What the plug-in is called and who makes it, the same in every format.
#pragma once

constexpr const char* kProductName = "Kessaron";
constexpr const char* kMakerName = "Mirtlegg";
