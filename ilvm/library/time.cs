// System.DateTime, System.TimeSpan and their enums, with the invariant
// culture's texts. Times are ticks of 100 ns; a DateTime counts them from
// 0001-01-01 and carries its kind (unspecified, UTC or local).
using System.Text;

namespace System {
  public enum DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 }
  public enum DayOfWeek { Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6 }

  public struct TimeSpan : IComparable, IComparable<TimeSpan>, IEquatable<TimeSpan> {
    public const long TicksPerMillisecond = 10000;
    public const long TicksPerSecond = TicksPerMillisecond * 1000;
    public const long TicksPerMinute = TicksPerSecond * 60;
    public const long TicksPerHour = TicksPerMinute * 60;
    public const long TicksPerDay = TicksPerHour * 24;
    public static readonly TimeSpan Zero = new TimeSpan(0);
    public static readonly TimeSpan MaxValue = new TimeSpan(long.MaxValue);
    public static readonly TimeSpan MinValue = new TimeSpan(long.MinValue);

    readonly long ticks;

    public TimeSpan(long ticks) { this.ticks = ticks; }
    public TimeSpan(int hours, int minutes, int seconds) { ticks = Exact(0, hours, minutes, seconds, 0); }
    public TimeSpan(int days, int hours, int minutes, int seconds) { ticks = Exact(days, hours, minutes, seconds, 0); }
    public TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
      ticks = Exact(days, hours, minutes, seconds, milliseconds);
    }

    static long Exact(int days, int hours, int minutes, int seconds, int milliseconds) {
      long ms = (((long)days * 24 + hours) * 60 + minutes) * 60 * 1000 + (long)seconds * 1000 + milliseconds;
      if (ms > long.MaxValue / TicksPerMillisecond || ms < long.MinValue / TicksPerMillisecond) {
        throw new ArgumentOutOfRangeException(null, "Argument out of range.");
      }
      return ms * TicksPerMillisecond;
    }

    public long Ticks { get { return ticks; } }
    public int Days { get { return (int)(ticks / TicksPerDay); } }
    public int Hours { get { return (int)(ticks / TicksPerHour % 24); } }
    public int Minutes { get { return (int)(ticks / TicksPerMinute % 60); } }
    public int Seconds { get { return (int)(ticks / TicksPerSecond % 60); } }
    public int Milliseconds { get { return (int)(ticks / TicksPerMillisecond % 1000); } }
    public double TotalDays { get { return (double)ticks / TicksPerDay; } }
    public double TotalHours { get { return (double)ticks / TicksPerHour; } }
    public double TotalMinutes { get { return (double)ticks / TicksPerMinute; } }
    public double TotalSeconds { get { return (double)ticks / TicksPerSecond; } }
    public double TotalMilliseconds {
      get {
        double ms = (double)ticks / TicksPerMillisecond;
        if (ms > long.MaxValue / TicksPerMillisecond) return long.MaxValue / TicksPerMillisecond;
        if (ms < long.MinValue / TicksPerMillisecond) return long.MinValue / TicksPerMillisecond;
        return ms;
      }
    }

    // A double count of a unit, rounded to whole milliseconds as the standard library does.
    static TimeSpan Interval(double value, int scale) {
      if (double.IsNaN(value)) throw new ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
      double ms = value * scale + (value >= 0 ? 0.5 : -0.5);
      if (ms > long.MaxValue / TicksPerMillisecond || ms < long.MinValue / TicksPerMillisecond) {
        throw new OverflowException("TimeSpan overflowed because the duration is too long.");
      }
      return new TimeSpan((long)ms * TicksPerMillisecond);
    }
    public static TimeSpan FromDays(double value) { return Interval(value, 86400000); }
    public static TimeSpan FromHours(double value) { return Interval(value, 3600000); }
    public static TimeSpan FromMinutes(double value) { return Interval(value, 60000); }
    public static TimeSpan FromSeconds(double value) { return Interval(value, 1000); }
    public static TimeSpan FromMilliseconds(double value) { return Interval(value, 1); }
    public static TimeSpan FromTicks(long value) { return new TimeSpan(value); }

    public TimeSpan Add(TimeSpan ts) { return new TimeSpan(checked(ticks + ts.ticks)); }
    public TimeSpan Subtract(TimeSpan ts) { return new TimeSpan(checked(ticks - ts.ticks)); }
    public TimeSpan Negate() {
      if (ticks == long.MinValue) throw new OverflowException("Negating the minimum value of a twos complement number is invalid.");
      return new TimeSpan(-ticks);
    }
    public TimeSpan Duration() {
      if (ticks == long.MinValue) throw new OverflowException("The duration cannot be returned for TimeSpan.MinValue because the absolute value of TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
      return new TimeSpan(ticks < 0 ? -ticks : ticks);
    }

    public static TimeSpan operator +(TimeSpan a, TimeSpan b) { return a.Add(b); }
    public static TimeSpan operator -(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    public static TimeSpan operator -(TimeSpan a) { return a.Negate(); }
    public static TimeSpan operator +(TimeSpan a) { return a; }
    public static bool operator ==(TimeSpan a, TimeSpan b) { return a.ticks == b.ticks; }
    public static bool operator !=(TimeSpan a, TimeSpan b) { return a.ticks != b.ticks; }
    public static bool operator <(TimeSpan a, TimeSpan b) { return a.ticks < b.ticks; }
    public static bool operator >(TimeSpan a, TimeSpan b) { return a.ticks > b.ticks; }
    public static bool operator <=(TimeSpan a, TimeSpan b) { return a.ticks <= b.ticks; }
    public static bool operator >=(TimeSpan a, TimeSpan b) { return a.ticks >= b.ticks; }

    public static int Compare(TimeSpan a, TimeSpan b) { return a.ticks.CompareTo(b.ticks); }
    public int CompareTo(TimeSpan other) { return ticks.CompareTo(other.ticks); }
    public int CompareTo(object value) {
      if (value == null) return 1;
      if (!(value is TimeSpan)) throw new ArgumentException("Object must be of type TimeSpan.");
      return CompareTo((TimeSpan)value);
    }
    public bool Equals(TimeSpan other) { return ticks == other.ticks; }
    public override bool Equals(object value) { return value is TimeSpan && ((TimeSpan)value).ticks == ticks; }
    public override int GetHashCode() { return (int)ticks ^ (int)(ticks >> 32); }

    // "[-][d.]hh:mm:ss[.fffffff]"
    public override string ToString() {
      var sb = new StringBuilder();
      long t = ticks;
      if (t < 0) sb.Append('-');
      int days = Days, fraction = (int)(t % TicksPerSecond);
      if (days != 0) sb.Append(Math.Abs(days)).Append('.');
      TimeText.Pad(sb, Math.Abs(Hours), 2).Append(':');
      TimeText.Pad(sb, Math.Abs(Minutes), 2).Append(':');
      TimeText.Pad(sb, Math.Abs(Seconds), 2);
      if (fraction != 0) TimeText.Pad(sb.Append('.'), Math.Abs(fraction), 7);
      return sb.ToString();
    }

    public string ToString(string format) {
      if (string.IsNullOrEmpty(format) || format == "c" || format == "t" || format == "T") return ToString();
      if (format == "g" || format == "G") {
        var sb = new StringBuilder();
        if (ticks < 0) sb.Append('-');
        int days = Math.Abs(Days), fraction = Math.Abs((int)(ticks % TicksPerSecond));
        if (days != 0 || format == "G") sb.Append(days).Append(':');
        if (format == "G") TimeText.Pad(sb, Math.Abs(Hours), 2); else sb.Append(Math.Abs(Hours));
        sb.Append(':');
        TimeText.Pad(sb, Math.Abs(Minutes), 2).Append(':');
        TimeText.Pad(sb, Math.Abs(Seconds), 2);
        if (format == "G") {
          TimeText.Pad(sb.Append('.'), fraction, 7);
        } else if (fraction != 0) {
          string f = fraction.ToString("D7").TrimEnd('0');
          sb.Append('.').Append(f);
        }
        return sb.ToString();
      }
      return TimeText.FormatSpan(this, format);
    }
  }

  public struct DateTime : IComparable, IComparable<DateTime>, IEquatable<DateTime> {
    const long MaxTicks = 3155378975999999999;
    const long UnixEpochTicks = 621355968000000000;
    static readonly int[] DaysToMonth365 = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365 };
    static readonly int[] DaysToMonth366 = { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366 };
    public static readonly DateTime MinValue = new DateTime(0, DateTimeKind.Unspecified);
    public static readonly DateTime MaxValue = new DateTime(MaxTicks, DateTimeKind.Unspecified);

    readonly long ticks;
    readonly DateTimeKind kind;

    public DateTime(long ticks) : this(ticks, DateTimeKind.Unspecified) {}
    public DateTime(long ticks, DateTimeKind kind) {
      if (ticks < 0 || ticks > MaxTicks) throw new ArgumentOutOfRangeException("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
      if (kind < DateTimeKind.Unspecified || kind > DateTimeKind.Local) throw new ArgumentException("Invalid DateTimeKind value.", "kind");
      this.ticks = ticks;
      this.kind = kind;
    }
    public DateTime(int year, int month, int day) : this(DateToTicks(year, month, day), DateTimeKind.Unspecified) {}
    public DateTime(int year, int month, int day, int hour, int minute, int second)
        : this(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), DateTimeKind.Unspecified) {}
    public DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : this(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), kind) {}
    public DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
        : this(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + Milli(millisecond), DateTimeKind.Unspecified) {}
    public DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
        : this(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + Milli(millisecond), kind) {}

    static long Milli(int millisecond) {
      if (millisecond < 0 || millisecond >= 1000) throw new ArgumentOutOfRangeException("millisecond", "Parameters describe an unrepresentable DateTime.");
      return millisecond * TimeSpan.TicksPerMillisecond;
    }
    static long DateToTicks(int year, int month, int day) {
      if (year < 1 || year > 9999 || month < 1 || month > 12) throw new ArgumentOutOfRangeException(null, "Year, Month, and Day parameters describe an un-representable DateTime.");
      int[] days = IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
      if (day < 1 || day > days[month] - days[month - 1]) throw new ArgumentOutOfRangeException(null, "Year, Month, and Day parameters describe an un-representable DateTime.");
      int y = year - 1;
      long n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
      return n * TimeSpan.TicksPerDay;
    }
    static long TimeToTicks(int hour, int minute, int second) {
      if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60) {
        throw new ArgumentOutOfRangeException(null, "Hour, Minute, and Second parameters describe an un-representable DateTime.");
      }
      return (hour * 3600L + minute * 60L + second) * TimeSpan.TicksPerSecond;
    }

    public static DateTime UtcNow { get { return new DateTime(Ilvm.Native.UtcNowTicks(), DateTimeKind.Utc); } }
    public static DateTime Now { get { return new DateTime(Ilvm.Native.UtcNowTicks() + Ilvm.Native.LocalOffsetTicks(), DateTimeKind.Local); } }
    public static DateTime Today { get { return Now.Date; } }

    public long Ticks { get { return ticks; } }
    public DateTimeKind Kind { get { return kind; } }
    public DateTime Date { get { return new DateTime(ticks - ticks % TimeSpan.TicksPerDay, kind); } }
    public TimeSpan TimeOfDay { get { return new TimeSpan(ticks % TimeSpan.TicksPerDay); } }
    public int Hour { get { return (int)(ticks / TimeSpan.TicksPerHour % 24); } }
    public int Minute { get { return (int)(ticks / TimeSpan.TicksPerMinute % 60); } }
    public int Second { get { return (int)(ticks / TimeSpan.TicksPerSecond % 60); } }
    public int Millisecond { get { return (int)(ticks / TimeSpan.TicksPerMillisecond % 1000); } }
    public DayOfWeek DayOfWeek { get { return (DayOfWeek)((ticks / TimeSpan.TicksPerDay + 1) % 7); } }
    public int Year { get { return Part(0); } }
    public int Month { get { return Part(2); } }
    public int Day { get { return Part(3); } }
    public int DayOfYear { get { return Part(1); } }

    // Year (0), day of year (1), month (2) or day (3) of the date.
    int Part(int part) {
      int n = (int)(ticks / TimeSpan.TicksPerDay);
      int y400 = n / 146097; n -= y400 * 146097;
      int y100 = n / 36524; if (y100 == 4) y100 = 3; n -= y100 * 36524;
      int y4 = n / 1461; n -= y4 * 1461;
      int y1 = n / 365; if (y1 == 4) y1 = 3;
      if (part == 0) return y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
      n -= y1 * 365;
      if (part == 1) return n + 1;
      bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
      int[] days = leap ? DaysToMonth366 : DaysToMonth365;
      int m = (n >> 5) + 1;
      while (n >= days[m]) m++;
      if (part == 2) return m;
      return n - days[m - 1] + 1;
    }

    public static bool IsLeapYear(int year) {
      if (year < 1 || year > 9999) throw new ArgumentOutOfRangeException("year", "Year must be between 1 and 9999.");
      return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    }
    public static int DaysInMonth(int year, int month) {
      if (month < 1 || month > 12) throw new ArgumentOutOfRangeException("month", "Month must be between one and twelve.");
      int[] days = IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
      return days[month] - days[month - 1];
    }
    public static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return new DateTime(value.ticks, kind); }

    DateTime Moved(long delta) {
      long t = ticks + delta;
      if (delta > 0 ? t < ticks || t > MaxTicks : t > ticks || t < 0) {
        throw new ArgumentOutOfRangeException("value", "The added or subtracted value results in an un-representable DateTime.");
      }
      return new DateTime(t, kind);
    }
    DateTime Scaled(double value, long scale) {
      double ms = value * (scale / TimeSpan.TicksPerMillisecond) + (value >= 0 ? 0.5 : -0.5);
      if (ms <= -315537897600000.0 || ms >= 315537897600000.0) {
        throw new ArgumentOutOfRangeException("value", "Value to add was out of range.");
      }
      return Moved((long)ms * TimeSpan.TicksPerMillisecond);
    }
    public DateTime Add(TimeSpan value) { return Moved(value.Ticks); }
    public DateTime AddTicks(long value) { return Moved(value); }
    public DateTime AddMilliseconds(double value) { return Scaled(value, TimeSpan.TicksPerMillisecond); }
    public DateTime AddSeconds(double value) { return Scaled(value, TimeSpan.TicksPerSecond); }
    public DateTime AddMinutes(double value) { return Scaled(value, TimeSpan.TicksPerMinute); }
    public DateTime AddHours(double value) { return Scaled(value, TimeSpan.TicksPerHour); }
    public DateTime AddDays(double value) { return Scaled(value, TimeSpan.TicksPerDay); }
    public DateTime AddMonths(int months) {
      if (months < -120000 || months > 120000) throw new ArgumentOutOfRangeException("months", "Months value must be between +/-120000.");
      int y = Year, m = Month - 1 + months;
      if (m >= 0) { y += m / 12; m = m % 12 + 1; } else { y += (m - 11) / 12; m = 11 + (m + 1) % 12 + 1; }
      if (y < 1 || y > 9999) throw new ArgumentOutOfRangeException("months", "The added or subtracted value results in an un-representable DateTime.");
      int d = Math.Min(Day, DaysInMonth(y, m));
      return new DateTime(DateToTicks(y, m, d) + ticks % TimeSpan.TicksPerDay, kind);
    }
    public DateTime AddYears(int value) {
      if (value < -10000 || value > 10000) throw new ArgumentOutOfRangeException("years", "Years value must be between +/-10000.");
      return AddMonths(value * 12);
    }
    public TimeSpan Subtract(DateTime value) { return new TimeSpan(ticks - value.ticks); }
    public DateTime Subtract(TimeSpan value) { return Moved(-value.Ticks); }
    public DateTime ToUniversalTime() {
      return kind == DateTimeKind.Utc ? this : new DateTime(ticks - Ilvm.Native.LocalOffsetTicks(), DateTimeKind.Utc);
    }
    public DateTime ToLocalTime() {
      return kind == DateTimeKind.Local ? this : new DateTime(ticks + Ilvm.Native.LocalOffsetTicks(), DateTimeKind.Local);
    }

    public static TimeSpan operator -(DateTime a, DateTime b) { return new TimeSpan(a.ticks - b.ticks); }
    public static DateTime operator -(DateTime a, TimeSpan b) { return a.Subtract(b); }
    public static DateTime operator +(DateTime a, TimeSpan b) { return a.Add(b); }
    public static bool operator ==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
    public static bool operator !=(DateTime a, DateTime b) { return a.ticks != b.ticks; }
    public static bool operator <(DateTime a, DateTime b) { return a.ticks < b.ticks; }
    public static bool operator >(DateTime a, DateTime b) { return a.ticks > b.ticks; }
    public static bool operator <=(DateTime a, DateTime b) { return a.ticks <= b.ticks; }
    public static bool operator >=(DateTime a, DateTime b) { return a.ticks >= b.ticks; }

    public static int Compare(DateTime a, DateTime b) { return a.ticks.CompareTo(b.ticks); }
    public int CompareTo(DateTime other) { return ticks.CompareTo(other.ticks); }
    public int CompareTo(object value) {
      if (value == null) return 1;
      if (!(value is DateTime)) throw new ArgumentException("Object must be of type DateTime.");
      return CompareTo((DateTime)value);
    }
    public bool Equals(DateTime other) { return ticks == other.ticks; }
    public override bool Equals(object value) { return value is DateTime && ((DateTime)value).ticks == ticks; }
    public static bool Equals(DateTime a, DateTime b) { return a.ticks == b.ticks; }
    public override int GetHashCode() { return (int)ticks ^ (int)(ticks >> 32); }

    public override string ToString() { return TimeText.FormatDate(this, "G"); }
    public string ToString(string format) { return TimeText.FormatDate(this, string.IsNullOrEmpty(format) ? "G" : format); }
    public string ToShortDateString() { return TimeText.FormatDate(this, "d"); }
    public string ToShortTimeString() { return TimeText.FormatDate(this, "t"); }
    public string ToLongDateString() { return TimeText.FormatDate(this, "D"); }
    public string ToLongTimeString() { return TimeText.FormatDate(this, "T"); }

    public static DateTime Parse(string s) {
      DateTime result;
      if (s == null) throw new ArgumentNullException("s");
      if (!TimeText.TryParseDate(s, out result)) throw new FormatException("String was not recognized as a valid DateTime.");
      return result;
    }
    public static bool TryParse(string s, out DateTime result) {
      result = MinValue;
      return s != null && TimeText.TryParseDate(s, out result);
    }
  }

  // The invariant culture's date and time texts.
  static class TimeText {
    static readonly string[] DayNames = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    static readonly string[] MonthNames = { "January", "February", "March", "April", "May", "June", "July",
                                            "August", "September", "October", "November", "December" };

    internal static StringBuilder Pad(StringBuilder sb, long value, int digits) {
      string s = value.ToString();
      for (int i = s.Length; i < digits; i++) sb.Append('0');
      return sb.Append(s);
    }

    static string Standard(string format) {
      switch (format) {
        case "d": return "MM/dd/yyyy";
        case "D": return "dddd, dd MMMM yyyy";
        case "t": return "HH:mm";
        case "T": return "HH:mm:ss";
        case "f": return "dddd, dd MMMM yyyy HH:mm";
        case "F": return "dddd, dd MMMM yyyy HH:mm:ss";
        case "g": return "MM/dd/yyyy HH:mm";
        case "G": return "MM/dd/yyyy HH:mm:ss";
        case "m": case "M": return "MMMM dd";
        case "y": case "Y": return "yyyy MMMM";
        case "s": return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case "u": return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case "o": case "O": return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case "r": case "R": return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
      }
      if (format.Length == 1) throw new FormatException("Input string was not in a correct format.");
      return format;
    }

    static int Run(string format, int i) {
      int n = 1;
      while (i + n < format.Length && format[i + n] == format[i]) n++;
      return n;
    }

    // Quoted text and escapes shared by the date and the time-span patterns; false when `c` is a pattern letter.
    static bool Literal(string format, ref int i, StringBuilder sb) {
      char c = format[i];
      if (c == '\'' || c == '"') {
        int end = format.IndexOf(c, i + 1);
        if (end < 0) throw new FormatException("Cannot find a matching quote character for the character '" + c + "'.");
        sb.Append(format, i + 1, end - i - 1);
        i = end + 1;
        return true;
      }
      if (c == '\\') {
        if (i + 1 >= format.Length) throw new FormatException("Input string was not in a correct format.");
        sb.Append(format[i + 1]);
        i += 2;
        return true;
      }
      return false;
    }

    internal static string FormatDate(DateTime d, string format) {
      string pattern = Standard(format);
      if (format == "u" || format == "r" || format == "R") {
        if (format == "u" && d.Kind == DateTimeKind.Local) d = d.ToUniversalTime();
      }
      var sb = new StringBuilder();
      int i = 0;
      while (i < pattern.Length) {
        if (Literal(pattern, ref i, sb)) continue;
        char c = pattern[i];
        int n = Run(pattern, i);
        switch (c) {
          case 'y':
            if (n <= 2) Pad(sb, d.Year % 100, n); else Pad(sb, d.Year, n);
            break;
          case 'M':
            if (n >= 4) sb.Append(MonthNames[d.Month - 1]);
            else if (n == 3) sb.Append(MonthNames[d.Month - 1], 0, 3);
            else Pad(sb, d.Month, n);
            break;
          case 'd':
            if (n >= 4) sb.Append(DayNames[(int)d.DayOfWeek]);
            else if (n == 3) sb.Append(DayNames[(int)d.DayOfWeek], 0, 3);
            else Pad(sb, d.Day, n);
            break;
          case 'H': Pad(sb, d.Hour, Math.Min(n, 2)); break;
          case 'h': Pad(sb, d.Hour % 12 == 0 ? 12 : d.Hour % 12, Math.Min(n, 2)); break;
          case 'm': Pad(sb, d.Minute, Math.Min(n, 2)); break;
          case 's': Pad(sb, d.Second, Math.Min(n, 2)); break;
          case 'f': case 'F': {
            if (n > 7) throw new FormatException("Input string was not in a correct format.");
            long fraction = d.Ticks % TimeSpan.TicksPerSecond;
            for (int k = n; k < 7; k++) fraction /= 10;
            var digits = new StringBuilder();
            Pad(digits, fraction, n);
            string text = digits.ToString();
            if (c == 'F') {
              text = text.TrimEnd('0');
              if (text.Length == 0 && sb.Length > 0 && sb[sb.Length - 1] == '.') sb.Length--;
            }
            sb.Append(text);
            break;
          }
          case 't':
            if (n == 1) sb.Append(d.Hour < 12 ? 'A' : 'P'); else sb.Append(d.Hour < 12 ? "AM" : "PM");
            break;
          case 'K':
            if (d.Kind == DateTimeKind.Utc) sb.Append('Z');
            else if (d.Kind == DateTimeKind.Local) Offset(sb, 3);
            n = 1;
            break;
          case 'z': Offset(sb, Math.Min(n, 3)); break;
          case 'g': sb.Append("A.D."); break;
          case ':': case '/': sb.Append(c); n = 1; break;
          case '%': n = 1; break;
          default: sb.Append(c, n); break;
        }
        i += n;
      }
      return sb.ToString();
    }

    static void Offset(StringBuilder sb, int width) {
      long offset = Ilvm.Native.LocalOffsetTicks();
      sb.Append(offset < 0 ? '-' : '+');
      if (offset < 0) offset = -offset;
      long hours = offset / TimeSpan.TicksPerHour, minutes = offset / TimeSpan.TicksPerMinute % 60;
      if (width == 1) {
        sb.Append(hours);
      } else {
        Pad(sb, hours, 2);
        if (width == 3) Pad(sb.Append(':'), minutes, 2);
      }
    }

    internal static string FormatSpan(TimeSpan t, string format) {
      var sb = new StringBuilder();
      long ticks = t.Ticks < 0 ? -t.Ticks : t.Ticks;
      int i = 0;
      while (i < format.Length) {
        if (Literal(format, ref i, sb)) continue;
        char c = format[i];
        int n = Run(format, i);
        switch (c) {
          case 'd': Pad(sb, ticks / TimeSpan.TicksPerDay, n); break;
          case 'h': Pad(sb, ticks / TimeSpan.TicksPerHour % 24, n); break;
          case 'm': Pad(sb, ticks / TimeSpan.TicksPerMinute % 60, n); break;
          case 's': Pad(sb, ticks / TimeSpan.TicksPerSecond % 60, n); break;
          case 'f': case 'F': {
            long fraction = ticks % TimeSpan.TicksPerSecond;
            for (int k = n; k < 7; k++) fraction /= 10;
            var digits = new StringBuilder();
            Pad(digits, fraction, n);
            sb.Append(c == 'F' ? digits.ToString().TrimEnd('0') : digits.ToString());
            break;
          }
          case '%': n = 1; break;
          default: throw new FormatException("Input string was not in a correct format.");
        }
        i += n;
      }
      return sb.ToString();
    }

    // Reads digits at `i`: false when there are fewer than `min` or none fit.
    static bool Digits(string s, ref int i, int min, int max, out int value) {
      value = 0;
      int start = i;
      while (i < s.Length && i - start < max && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
      return i - start >= min;
    }
    static bool Expect(string s, ref int i, char c) {
      if (i >= s.Length || s[i] != c) return false;
      i++;
      return true;
    }

    // "yyyy-MM-dd", "yyyy/MM/dd" or "MM/dd/yyyy", then optionally " HH:mm[:ss[.f...]]" or
    // "THH:mm..." and "Z": the forms the invariant culture writes and ISO 8601.
    internal static bool TryParseDate(string text, out DateTime result) {
      result = DateTime.MinValue;
      string s = text.Trim();
      int i = 0, a, b, c, year, month, day;
      if (!Digits(s, ref i, 1, 4, out a)) return false;
      bool isoFirst = i == 4;
      char sep = i < s.Length ? s[i] : '\0';
      if (sep != '-' && sep != '/') return false;
      i++;
      if (!Digits(s, ref i, 1, 2, out b) || !Expect(s, ref i, sep) || !Digits(s, ref i, 1, 4, out c)) return false;
      if (isoFirst) { year = a; month = b; day = c; } else { month = a; day = b; year = c; }
      int hour = 0, minute = 0, second = 0;
      long fraction = 0;
      DateTimeKind kind = DateTimeKind.Unspecified;
      if (i < s.Length) {
        if (s[i] != ' ' && s[i] != 'T') return false;
        while (i < s.Length && (s[i] == ' ' || s[i] == 'T')) i++;
        if (!Digits(s, ref i, 1, 2, out hour) || !Expect(s, ref i, ':') || !Digits(s, ref i, 1, 2, out minute)) return false;
        if (Expect(s, ref i, ':') && !Digits(s, ref i, 1, 2, out second)) return false;
        if (Expect(s, ref i, '.')) {
          int start = i, digits;
          long scale = TimeSpan.TicksPerSecond;
          while (i < s.Length && s[i] >= '0' && s[i] <= '9') {
            scale /= 10;
            fraction += (s[i++] - '0') * scale;
          }
          digits = i - start;
          if (digits == 0) return false;
        }
        if (Expect(s, ref i, 'Z')) kind = DateTimeKind.Utc;
        if (i != s.Length) return false;
      }
      if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime.DaysInMonth(year, month)) return false;
      if (hour > 23 || minute > 59 || second > 59) return false;
      result = new DateTime(year, month, day, hour, minute, second, kind).AddTicks(fraction);
      if (kind == DateTimeKind.Utc) result = result.ToLocalTime();
      return true;
    }
  }
}
