#pragma once
// Every library the photo options work with (LittleCMS, libexif) opened at once, for a process
// that will open no file afterwards (a sealed conversion worker).
//
//   OpenPhotoOptionsLibraries();

namespace varnelio {

void OpenPhotoOptionsLibraries();

} // namespace varnelio
