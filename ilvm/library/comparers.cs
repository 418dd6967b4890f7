// Comparer<T> and EqualityComparer<T>: the default order and equality of a
// type (the runtime's own, as sorting and dictionaries use), and comparers
// made from a comparison.
namespace System.Collections.Generic {
  public interface IEqualityComparer<in T> {
    bool Equals(T x, T y);
    int GetHashCode(T obj);
  }

  public abstract class Comparer<T> : IComparer<T> {
    static Comparer<T> defaultComparer;
    public static Comparer<T> Default {
      get {
        if (defaultComparer == null) defaultComparer = new DefaultComparer<T>();
        return defaultComparer;
      }
    }
    public static Comparer<T> Create(Comparison<T> comparison) {
      if (comparison == null) throw new ArgumentNullException("comparison");
      return new ComparisonComparer<T>(comparison);
    }
    public abstract int Compare(T x, T y);
  }

  sealed class DefaultComparer<T> : Comparer<T> {
    public override int Compare(T x, T y) { return Ilvm.Native.Compare(x, y); }
  }

  sealed class ComparisonComparer<T> : Comparer<T> {
    readonly Comparison<T> comparison;
    public ComparisonComparer(Comparison<T> comparison) { this.comparison = comparison; }
    public override int Compare(T x, T y) { return comparison(x, y); }
  }

  public abstract class EqualityComparer<T> : IEqualityComparer<T> {
    static EqualityComparer<T> defaultComparer;
    public static EqualityComparer<T> Default {
      get {
        if (defaultComparer == null) defaultComparer = new DefaultEqualityComparer<T>();
        return defaultComparer;
      }
    }
    public abstract bool Equals(T x, T y);
    public abstract int GetHashCode(T obj);
  }

  sealed class DefaultEqualityComparer<T> : EqualityComparer<T> {
    public override bool Equals(T x, T y) { return Ilvm.Native.Equal(x, y); }
    public override int GetHashCode(T obj) { return obj == null ? 0 : Ilvm.Native.Hash(obj); }
  }
}
