#pragma once
// Brings the host up for tests: the module attached, signed in and
// initialised (stored classes registered), as the program does at start.
void StartTestHost();
