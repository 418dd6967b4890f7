// DateTime and TimeSpan as module code uses them: construction, components,
// arithmetic across month and leap-year edges, comparison, the invariant
// culture's standard and custom formats, parsing, and the errors of bad input.
// The clock itself is only checked for its kind and plausibility.
using System;
using System.Collections.Generic;

static class Program {
  static void Try(string what, Func<object> f) {
    try {
      Console.WriteLine(what + " = " + f());
    } catch (Exception e) {
      Console.WriteLine(what + " ! " + e.GetType().Name);
    }
  }

  static void Main() {
    var d = new DateTime(2024, 2, 29, 13, 5, 9, 250);
    Console.WriteLine(d + " | " + d.Ticks + " | " + d.Kind);
    Console.WriteLine(d.Year + " " + d.Month + " " + d.Day + " " + d.Hour + " " + d.Minute + " " + d.Second + " " + d.Millisecond + " " +
                      d.DayOfWeek + " " + d.DayOfYear + " " + d.Date + " " + d.TimeOfDay);
    foreach (var f in new[] { "d", "D", "t", "T", "f", "F", "g", "G", "M", "Y", "s", "u", "o", "r" }) Console.WriteLine(f + ": " + d.ToString(f));
    foreach (var f in new[] { "yyyy-MM-dd HH:mm:ss.fff", "yy/M/d h:m:s tt", "dddd ddd MMMM MMM", "HH'h'mm", "yyyyMMdd\\THHmmss", "FFF|fffffff" })
      Console.WriteLine(f + ": " + d.ToString(f));
    Console.WriteLine(string.Format("{0:yyyy/MM/dd} {0:HH:mm} {1}", d, new DateTime(1999, 12, 31)) + " " + d.ToShortDateString() + " " + d.ToLongTimeString());

    // Arithmetic keeps the calendar right at month ends and leap years.
    Console.WriteLine(d.AddDays(1) + " | " + d.AddYears(1) + " | " + d.AddMonths(1) + " | " + d.AddMonths(-2) + " | " + d.AddMonths(12 * 4));
    Console.WriteLine(d.AddHours(-13.5) + " | " + d.AddMinutes(1000) + " | " + d.AddSeconds(0.75) + " | " + d.AddMilliseconds(-251) + " | " + d.AddTicks(1).Ticks);
    var later = new DateTime(2025, 1, 1);
    TimeSpan gap = later - d;
    Console.WriteLine(gap + " " + gap.TotalDays + " " + (d + gap == later) + " " + (later - gap) + " " + d.Subtract(TimeSpan.FromHours(1)));
    Console.WriteLine((d < later) + " " + (d >= later) + " " + d.CompareTo(later) + " " + DateTime.Compare(later, d) + " " + d.Equals(new DateTime(d.Ticks)) +
                      " " + (d == new DateTime(2024, 2, 29, 13, 5, 9, 250)) + " " + (d != later));
    var days = new List<DateTime> { later, d, DateTime.MinValue, new DateTime(2024, 2, 28) };
    days.Sort();
    Console.WriteLine(string.Join(" / ", days));
    Console.WriteLine(DateTime.DaysInMonth(2023, 2) + " " + DateTime.DaysInMonth(2024, 2) + " " + DateTime.IsLeapYear(1900) + " " + DateTime.IsLeapYear(2000) +
                      " " + DateTime.MinValue + " " + DateTime.MaxValue.Ticks + " " + new DateTime(1, 1, 1).DayOfWeek);
    var epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
    Console.WriteLine(epoch.Kind + " " + epoch.AddSeconds(1700000000) + " " + (d - epoch).TotalSeconds + " " + DateTime.SpecifyKind(d, DateTimeKind.Utc).Kind);

    // TimeSpan
    var t = new TimeSpan(1, 2, 3, 4, 5);
    Console.WriteLine(t + " " + t.Ticks + " " + t.Days + " " + t.Hours + " " + t.Minutes + " " + t.Seconds + " " + t.Milliseconds);
    Console.WriteLine(t.TotalDays + " " + t.TotalHours + " " + t.TotalMinutes + " " + t.TotalSeconds + " " + t.TotalMilliseconds);
    Console.WriteLine((-t) + " " + t.Duration() + " " + (-t).Duration() + " " + (t + t) + " " + (t - TimeSpan.FromDays(2)) + " " + TimeSpan.Zero + " " + new TimeSpan(42));
    Console.WriteLine(TimeSpan.FromSeconds(90.5) + " " + TimeSpan.FromMinutes(1.25) + " " + TimeSpan.FromMilliseconds(1.6) + " " +
                      TimeSpan.FromHours(-0.5) + " " + TimeSpan.FromDays(1.0 / 3) + " " + TimeSpan.FromTicks(15));
    Console.WriteLine(t.ToString("c") + " " + t.ToString("g") + " " + t.ToString("G") + " " + t.ToString(@"hh\:mm\:ss") + " " +
                      t.ToString(@"d\.hh\:mm") + " " + new TimeSpan(0, 0, 5).ToString("g") + " " + string.Format("{0:mm\\:ss}", TimeSpan.FromSeconds(75)));
    Console.WriteLine((t > TimeSpan.Zero) + " " + t.CompareTo(TimeSpan.Zero) + " " + TimeSpan.Compare(TimeSpan.Zero, t) + " " + t.Equals(new TimeSpan(t.Ticks)) +
                      " " + TimeSpan.MaxValue + " " + TimeSpan.MinValue);

    // Parsing the invariant forms.
    foreach (var s in new[] { "2023-07-04", "2023-07-04 08:30:00", "2023-07-04T08:30:15.5", "12/25/2022", "12/25/2022 23:59:59", " 2001-02-03 ",
                              "2023-02-29", "nonsense", "2023-13-01", "" }) {
      DateTime parsed;
      Console.WriteLine("[" + s + "] " + DateTime.TryParse(s, out parsed) + " " + parsed);
    }
    Try("Parse", () => DateTime.Parse("2020-01-02 03:04:05"));
    Try("Parse bad", () => DateTime.Parse("31/31/31"));
    Try("Parse null", () => DateTime.Parse(null));
    Try("Feb 30", () => new DateTime(2023, 2, 30));
    Try("hour 24", () => new DateTime(2023, 1, 1, 24, 0, 0));
    Try("past max", () => DateTime.MaxValue.AddDays(1));
    Try("before min", () => DateTime.MinValue.AddTicks(-1));
    Try("months", () => d.AddMonths(200000));
    Try("span overflow", () => TimeSpan.MaxValue + TimeSpan.FromTicks(1));
    Try("negate min", () => TimeSpan.MinValue.Negate());
    Try("NaN", () => TimeSpan.FromSeconds(double.NaN));
    Try("bad format", () => d.ToString("q"));

    // The clock: kinds and a plausible value only.
    DateTime now = DateTime.Now, utc = DateTime.UtcNow;
    Console.WriteLine(now.Kind + " " + utc.Kind + " " + (utc.Year >= 2024) + " " + (DateTime.Today <= now) + " " + (DateTime.Today.TimeOfDay == TimeSpan.Zero) +
                      " " + (Math.Abs((now.ToUniversalTime() - utc).TotalMinutes) < 5) + " " + (utc.ToLocalTime().Kind));
  }
}
