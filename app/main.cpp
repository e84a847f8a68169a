#include <cstdio>
int main() { std::puts("legacy-measurements"); return 0; }
