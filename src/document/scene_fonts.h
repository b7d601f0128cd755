// The fonts the "3d Scene" dialog offers for its text: the system's scalable font families.
#pragma once

#include <string>
#include <vector>

namespace brm {

std::vector<std::string> ScalableFonts();

}  // namespace brm
