// The small data set the program's tests play on: the pictures and sounds of make-tessarin-art, the
// checked-in scripts, type file and missions, the maps of tessarin-map and an episode library of one mission
// and the credits. The build makes it once (make-program-test-data, after the tools and the checked-in files
// it is made from), and each test process copies it, since the tests change the copy.
#pragma once

#include <string>

// Makes the data set from the checked-in data folder (data/tessarin) into `folder`, which must not exist;
// false with the reason in *error.
bool MakeProgramTestData(const std::string& source_data, const std::string& folder, std::string* error);
