#pragma once
// Charts in the desktop: the chart view for chart samples, a library view
// that selects and opens new charts (as chart extraction does), and
// File > Export Chart (PNG, SVG or CSV of the chart in the active tab).
class QtMainWindow;

void InstallChartDesktop(QtMainWindow& window);
void RemoveChartDesktop();
