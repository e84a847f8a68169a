#pragma once
// The range and tick intervals of one chart axis. Round and RoundMax make
// them "nice": intervals of 1, 2 or 5 times a power of ten, with about five
// major intervals across the range.
class XChartAxis {
public:
    XChartAxis() = default;
    XChartAxis(double minimum, double maximum) : itsMinimum(minimum), itsMaximum(maximum) {}

    double GetMinimum() const { return itsMinimum; }
    double GetMaximum() const { return itsMaximum; }
    double GetMajorInterval() const { return itsMajor; }
    double GetMinorInterval() const { return itsMinor; }
    void SetMinimum(double minimum) { itsMinimum = minimum; }
    void SetMaximum(double maximum) { itsMaximum = maximum; }

    // Widens the range outwards to whole major intervals. A range that is
    // empty (one value) is widened around its value; one without numbers
    // becomes 0 to 1.
    void Round();
    // Keeps the minimum and moves only the maximum up to a whole number of
    // major intervals above it.
    void RoundMax();

private:
    // Chooses the intervals for the present range (which must be finite and not empty).
    void ChooseIntervals();
    // Makes the range finite and not empty.
    void Settle();

    double itsMinimum = 0.0;
    double itsMaximum = 1.0;
    double itsMajor = 0.2;
    double itsMinor = 0.05;
};
