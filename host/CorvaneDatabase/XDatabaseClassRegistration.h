#pragma once
// Registers the sample library's stored classes (the sample base 600, the
// folder 601, the number 602, the image sample 610) with the class registry. The host application
// calls it at start, before any library is opened; calling it again is harmless.
void RegisterDatabaseClasses();
