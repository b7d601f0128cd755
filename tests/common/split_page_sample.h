// The split-image page of a 300 x 200 picture without cuts, holding one rectangle area from
// (10, 20) to (60, 80) that links to "a.html", saved under the name "page.jpg".
#pragma once

namespace brm::testing_tools {

inline constexpr const char* kUncutPageWithOneArea =
    "<!-- Start of split image code -->\n"
    "\n"
    "<MAP NAME=\"Map1\">\n"
    "<AREA SHAPE=\"rect\" COORDS=\"10,20,60,80\" href=\"a.html\">\n"
    "</MAP>\n"
    "\n"
    "<IMG SRC=\"page1.JPG\" WIDTH=\"300\" HEIGHT=\"200\" BORDER=\"0\" ALT=\"page1.JPG\" USEMAP=\"#Map1\">\n"
    "\n"
    "<!-- End of split image code -->\n";

}  // namespace brm::testing_tools
