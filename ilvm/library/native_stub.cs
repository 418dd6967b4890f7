// Declarations of the runtime's own helpers, so the library compiles against
// them; the runtime binds the real ones by name.
namespace Ilvm {
  public static class Native {
    // The default order and equality of two values of a type.
    public static int Compare<T>(T a, T b) { return 0; }
    public static bool Equal<T>(T a, T b) { return false; }
    public static int Hash<T>(T a) { return 0; }
    // The clock: ticks (100 ns) since 0001-01-01 UTC, and the local zone's offset now.
    public static long UtcNowTicks() { return 0; }
    public static long LocalOffsetTicks() { return 0; }
  }
}
