// System.Linq's query operators over IEnumerable<T>: deferred where the
// standard library defers (Where, Select, SelectMany, Skip, Take, Concat,
// Distinct, Reverse, OrderBy, GroupBy), immediate otherwise.
using System;
using System.Collections;
using System.Collections.Generic;

namespace System.Linq {
  public interface IOrderedEnumerable<TElement> : IEnumerable<TElement> {
    IOrderedEnumerable<TElement> CreateOrderedEnumerable<TKey>(Func<TElement, TKey> keySelector, IComparer<TKey> comparer, bool descending);
  }

  public interface IGrouping<TKey, TElement> : IEnumerable<TElement> {
    TKey Key { get; }
  }

  sealed class Grouping<TKey, TElement> : IGrouping<TKey, TElement> {
    readonly TKey key;
    internal readonly List<TElement> items = new List<TElement>();
    internal Grouping(TKey key) { this.key = key; }
    public TKey Key { get { return key; } }
    public IEnumerator<TElement> GetEnumerator() { return items.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return items.GetEnumerator(); }
  }

  // A sequence sorted by one or more keys; stable, as the standard library's sort is.
  sealed class OrderedSequence<TElement> : IOrderedEnumerable<TElement> {
    readonly IEnumerable<TElement> source;
    readonly List<Comparison<TElement>> stages;

    internal OrderedSequence(IEnumerable<TElement> source, List<Comparison<TElement>> stages) {
      this.source = source;
      this.stages = stages;
    }

    internal static Comparison<TElement> Stage<TKey>(Func<TElement, TKey> keySelector, IComparer<TKey> comparer, bool descending) {
      if (keySelector == null) throw new ArgumentNullException("keySelector");
      return (a, b) => {
        TKey x = keySelector(a), y = keySelector(b);
        int r = comparer != null ? comparer.Compare(x, y) : Ilvm.Native.Compare(x, y);
        return descending ? -r : r;
      };
    }

    public IOrderedEnumerable<TElement> CreateOrderedEnumerable<TKey>(Func<TElement, TKey> keySelector, IComparer<TKey> comparer, bool descending) {
      var next = new List<Comparison<TElement>>(stages);
      next.Add(Stage(keySelector, comparer, descending));
      return new OrderedSequence<TElement>(source, next);
    }

    public IEnumerator<TElement> GetEnumerator() {
      var items = new List<TElement>(source);
      var order = new int[items.Count];
      for (int i = 0; i < order.Length; i++) order[i] = i;
      Array.Sort(order, (x, y) => {
        foreach (var stage in stages) {
          int r = stage(items[x], items[y]);
          if (r != 0) return r;
        }
        return x.CompareTo(y);
      });
      foreach (int i in order) yield return items[i];
    }

    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
  }

  // The set of values seen so far: a hash set, with null kept apart.
  sealed class Seen<T> {
    readonly HashSet<T> values = new HashSet<T>();
    bool hasNull;
    public bool Add(T x) {
      if (x != null) return values.Add(x);
      if (hasNull) return false;
      hasNull = true;
      return true;
    }
    public bool Contains(T x) { return x == null ? hasNull : values.Contains(x); }
  }

  public static class Enumerable {
    static void Require(object value, string name) {
      if (value == null) throw new ArgumentNullException(name);
    }
    static Exception NoElements() { return new InvalidOperationException("Sequence contains no elements"); }
    static Exception NoMatch() { return new InvalidOperationException("Sequence contains no matching element"); }

    // ---- Filtering and projection ----------------------------------------------
    public static IEnumerable<TSource> Where<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      return WhereIterator(source, predicate);
    }
    static IEnumerable<TSource> WhereIterator<TSource>(IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      foreach (var x in source) if (predicate(x)) yield return x;
    }
    public static IEnumerable<TSource> Where<TSource>(this IEnumerable<TSource> source, Func<TSource, int, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      return WhereIndexIterator(source, predicate);
    }
    static IEnumerable<TSource> WhereIndexIterator<TSource>(IEnumerable<TSource> source, Func<TSource, int, bool> predicate) {
      int i = 0;
      foreach (var x in source) if (predicate(x, i++)) yield return x;
    }
    public static IEnumerable<TResult> Select<TSource, TResult>(this IEnumerable<TSource> source, Func<TSource, TResult> selector) {
      Require(source, "source");
      Require(selector, "selector");
      return SelectIterator(source, selector);
    }
    static IEnumerable<TResult> SelectIterator<TSource, TResult>(IEnumerable<TSource> source, Func<TSource, TResult> selector) {
      foreach (var x in source) yield return selector(x);
    }
    public static IEnumerable<TResult> Select<TSource, TResult>(this IEnumerable<TSource> source, Func<TSource, int, TResult> selector) {
      Require(source, "source");
      Require(selector, "selector");
      return SelectIndexIterator(source, selector);
    }
    static IEnumerable<TResult> SelectIndexIterator<TSource, TResult>(IEnumerable<TSource> source, Func<TSource, int, TResult> selector) {
      int i = 0;
      foreach (var x in source) yield return selector(x, i++);
    }
    public static IEnumerable<TResult> SelectMany<TSource, TResult>(this IEnumerable<TSource> source, Func<TSource, IEnumerable<TResult>> selector) {
      Require(source, "source");
      Require(selector, "selector");
      return SelectManyIterator(source, selector);
    }
    static IEnumerable<TResult> SelectManyIterator<TSource, TResult>(IEnumerable<TSource> source, Func<TSource, IEnumerable<TResult>> selector) {
      foreach (var x in source) foreach (var y in selector(x)) yield return y;
    }
    public static IEnumerable<TResult> SelectMany<TSource, TCollection, TResult>(this IEnumerable<TSource> source,
        Func<TSource, IEnumerable<TCollection>> collectionSelector, Func<TSource, TCollection, TResult> resultSelector) {
      Require(source, "source");
      Require(collectionSelector, "collectionSelector");
      Require(resultSelector, "resultSelector");
      return SelectManyIterator(source, collectionSelector, resultSelector);
    }
    static IEnumerable<TResult> SelectManyIterator<TSource, TCollection, TResult>(IEnumerable<TSource> source,
        Func<TSource, IEnumerable<TCollection>> collectionSelector, Func<TSource, TCollection, TResult> resultSelector) {
      foreach (var x in source) foreach (var y in collectionSelector(x)) yield return resultSelector(x, y);
    }
    public static IEnumerable<TResult> Cast<TResult>(this IEnumerable source) {
      Require(source, "source");
      return CastIterator<TResult>(source);
    }
    static IEnumerable<TResult> CastIterator<TResult>(IEnumerable source) {
      foreach (object x in source) yield return (TResult)x;
    }
    public static IEnumerable<TResult> OfType<TResult>(this IEnumerable source) {
      Require(source, "source");
      return OfTypeIterator<TResult>(source);
    }
    static IEnumerable<TResult> OfTypeIterator<TResult>(IEnumerable source) {
      foreach (object x in source) if (x is TResult) yield return (TResult)x;
    }

    // ---- Ordering ---------------------------------------------------------------
    static IOrderedEnumerable<TSource> Order<TSource, TKey>(IEnumerable<TSource> source, Func<TSource, TKey> keySelector,
                                                           IComparer<TKey> comparer, bool descending) {
      Require(source, "source");
      var stages = new List<Comparison<TSource>>();
      stages.Add(OrderedSequence<TSource>.Stage(keySelector, comparer, descending));
      return new OrderedSequence<TSource>(source, stages);
    }
    public static IOrderedEnumerable<TSource> OrderBy<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      return Order(source, keySelector, null, false);
    }
    public static IOrderedEnumerable<TSource> OrderBy<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector, IComparer<TKey> comparer) {
      return Order(source, keySelector, comparer, false);
    }
    public static IOrderedEnumerable<TSource> OrderByDescending<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      return Order(source, keySelector, null, true);
    }
    public static IOrderedEnumerable<TSource> OrderByDescending<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector, IComparer<TKey> comparer) {
      return Order(source, keySelector, comparer, true);
    }
    public static IOrderedEnumerable<TSource> ThenBy<TSource, TKey>(this IOrderedEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      Require(source, "source");
      return source.CreateOrderedEnumerable(keySelector, null, false);
    }
    public static IOrderedEnumerable<TSource> ThenBy<TSource, TKey>(this IOrderedEnumerable<TSource> source, Func<TSource, TKey> keySelector, IComparer<TKey> comparer) {
      Require(source, "source");
      return source.CreateOrderedEnumerable(keySelector, comparer, false);
    }
    public static IOrderedEnumerable<TSource> ThenByDescending<TSource, TKey>(this IOrderedEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      Require(source, "source");
      return source.CreateOrderedEnumerable(keySelector, null, true);
    }
    public static IOrderedEnumerable<TSource> ThenByDescending<TSource, TKey>(this IOrderedEnumerable<TSource> source, Func<TSource, TKey> keySelector, IComparer<TKey> comparer) {
      Require(source, "source");
      return source.CreateOrderedEnumerable(keySelector, comparer, true);
    }
    public static IEnumerable<TSource> Reverse<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      return ReverseIterator(source);
    }
    static IEnumerable<TSource> ReverseIterator<TSource>(IEnumerable<TSource> source) {
      var items = new List<TSource>(source);
      for (int i = items.Count - 1; i >= 0; i--) yield return items[i];
    }

    // ---- Elements ---------------------------------------------------------------
    public static TSource First<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      foreach (var x in source) return x;
      throw NoElements();
    }
    public static TSource First<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      foreach (var x in source) if (predicate(x)) return x;
      throw NoMatch();
    }
    public static TSource FirstOrDefault<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      foreach (var x in source) return x;
      return default(TSource);
    }
    public static TSource FirstOrDefault<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      foreach (var x in source) if (predicate(x)) return x;
      return default(TSource);
    }
    public static TSource Last<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      bool found = false;
      TSource last = default(TSource);
      foreach (var x in source) { last = x; found = true; }
      if (!found) throw NoElements();
      return last;
    }
    public static TSource Last<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      bool found = false;
      TSource last = default(TSource);
      foreach (var x in source) if (predicate(x)) { last = x; found = true; }
      if (!found) throw NoMatch();
      return last;
    }
    public static TSource LastOrDefault<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      TSource last = default(TSource);
      foreach (var x in source) last = x;
      return last;
    }
    public static TSource LastOrDefault<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      TSource last = default(TSource);
      foreach (var x in source) if (predicate(x)) last = x;
      return last;
    }
    public static TSource Single<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      int n = 0;
      TSource one = default(TSource);
      foreach (var x in source) {
        if (++n > 1) throw new InvalidOperationException("Sequence contains more than one element");
        one = x;
      }
      if (n == 0) throw NoElements();
      return one;
    }
    public static TSource ElementAt<TSource>(this IEnumerable<TSource> source, int index) {
      Require(source, "source");
      var list = source as IList<TSource>;
      if (list != null) return list[index];
      if (index >= 0) {
        foreach (var x in source) if (index-- == 0) return x;
      }
      throw new ArgumentOutOfRangeException("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    }
    public static TSource ElementAtOrDefault<TSource>(this IEnumerable<TSource> source, int index) {
      Require(source, "source");
      if (index >= 0) {
        foreach (var x in source) if (index-- == 0) return x;
      }
      return default(TSource);
    }

    // ---- Quantifiers and counts ------------------------------------------------------
    public static bool Any<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      foreach (var x in source) return true;
      return false;
    }
    public static bool Any<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      foreach (var x in source) if (predicate(x)) return true;
      return false;
    }
    public static bool All<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      foreach (var x in source) if (!predicate(x)) return false;
      return true;
    }
    public static int Count<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      var collection = source as ICollection<TSource>;
      if (collection != null) return collection.Count;
      int n = 0;
      foreach (var x in source) n++;
      return n;
    }
    public static int Count<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      int n = 0;
      foreach (var x in source) if (predicate(x)) n++;
      return n;
    }
    public static long LongCount<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      long n = 0;
      foreach (var x in source) n++;
      return n;
    }
    public static bool Contains<TSource>(this IEnumerable<TSource> source, TSource value) {
      Require(source, "source");
      var collection = source as ICollection<TSource>;
      if (collection != null) return collection.Contains(value);
      foreach (var x in source) if (Ilvm.Native.Equal(x, value)) return true;
      return false;
    }
    public static bool SequenceEqual<TSource>(this IEnumerable<TSource> first, IEnumerable<TSource> second) {
      Require(first, "first");
      Require(second, "second");
      using (var a = first.GetEnumerator())
      using (var b = second.GetEnumerator()) {
        while (a.MoveNext()) {
          if (!b.MoveNext() || !Ilvm.Native.Equal(a.Current, b.Current)) return false;
        }
        return !b.MoveNext();
      }
    }

    // ---- Sums, extremes and averages --------------------------------------------------
    public static int Sum(this IEnumerable<int> source) {
      Require(source, "source");
      int s = 0;
      foreach (var x in source) s = checked(s + x);
      return s;
    }
    public static long Sum(this IEnumerable<long> source) {
      Require(source, "source");
      long s = 0;
      foreach (var x in source) s = checked(s + x);
      return s;
    }
    public static float Sum(this IEnumerable<float> source) {
      Require(source, "source");
      double s = 0;
      foreach (var x in source) s += x;
      return (float)s;
    }
    public static double Sum(this IEnumerable<double> source) {
      Require(source, "source");
      double s = 0;
      foreach (var x in source) s += x;
      return s;
    }
    public static int Sum<TSource>(this IEnumerable<TSource> source, Func<TSource, int> selector) { return Sum(Select(source, selector)); }
    public static long Sum<TSource>(this IEnumerable<TSource> source, Func<TSource, long> selector) { return Sum(Select(source, selector)); }
    public static float Sum<TSource>(this IEnumerable<TSource> source, Func<TSource, float> selector) { return Sum(Select(source, selector)); }
    public static double Sum<TSource>(this IEnumerable<TSource> source, Func<TSource, double> selector) { return Sum(Select(source, selector)); }

    public static int Min(this IEnumerable<int> source) { return Extreme(source, -1); }
    public static int Max(this IEnumerable<int> source) { return Extreme(source, 1); }
    public static long Min(this IEnumerable<long> source) { return Extreme(source, -1); }
    public static long Max(this IEnumerable<long> source) { return Extreme(source, 1); }
    public static float Min(this IEnumerable<float> source) { return Extreme(source, -1); }
    public static float Max(this IEnumerable<float> source) { return Extreme(source, 1); }
    public static double Min(this IEnumerable<double> source) { return Extreme(source, -1); }
    public static double Max(this IEnumerable<double> source) { return Extreme(source, 1); }
    public static int Min<TSource>(this IEnumerable<TSource> source, Func<TSource, int> selector) { return Extreme(Select(source, selector), -1); }
    public static int Max<TSource>(this IEnumerable<TSource> source, Func<TSource, int> selector) { return Extreme(Select(source, selector), 1); }
    public static long Min<TSource>(this IEnumerable<TSource> source, Func<TSource, long> selector) { return Extreme(Select(source, selector), -1); }
    public static long Max<TSource>(this IEnumerable<TSource> source, Func<TSource, long> selector) { return Extreme(Select(source, selector), 1); }
    public static float Min<TSource>(this IEnumerable<TSource> source, Func<TSource, float> selector) { return Extreme(Select(source, selector), -1); }
    public static float Max<TSource>(this IEnumerable<TSource> source, Func<TSource, float> selector) { return Extreme(Select(source, selector), 1); }
    public static double Min<TSource>(this IEnumerable<TSource> source, Func<TSource, double> selector) { return Extreme(Select(source, selector), -1); }
    public static double Max<TSource>(this IEnumerable<TSource> source, Func<TSource, double> selector) { return Extreme(Select(source, selector), 1); }
    public static TSource Min<TSource>(this IEnumerable<TSource> source) { return Extreme(source, -1); }
    public static TSource Max<TSource>(this IEnumerable<TSource> source) { return Extreme(source, 1); }
    public static TResult Min<TSource, TResult>(this IEnumerable<TSource> source, Func<TSource, TResult> selector) { return Extreme(Select(source, selector), -1); }
    public static TResult Max<TSource, TResult>(this IEnumerable<TSource> source, Func<TSource, TResult> selector) { return Extreme(Select(source, selector), 1); }

    // The least (sign -1) or greatest (sign 1) element. Value types need one
    // element; references skip nulls and give null for none.
    static T Extreme<T>(IEnumerable<T> source, int sign) {
      Require(source, "source");
      bool found = false;
      T best = default(T);
      foreach (var x in source) {
        if (x == null) continue;
        if (!found || Ilvm.Native.Compare(x, best) * sign > 0) best = x;
        found = true;
      }
      if (!found && default(T) != null) throw NoElements();
      return best;
    }

    public static double Average(this IEnumerable<int> source) {
      Require(source, "source");
      long s = 0;
      long n = 0;
      foreach (var x in source) { s += x; n++; }
      if (n == 0) throw NoElements();
      return (double)s / n;
    }
    public static double Average(this IEnumerable<long> source) {
      Require(source, "source");
      long s = 0;
      long n = 0;
      foreach (var x in source) { s = checked(s + x); n++; }
      if (n == 0) throw NoElements();
      return (double)s / n;
    }
    public static float Average(this IEnumerable<float> source) {
      Require(source, "source");
      double s = 0;
      long n = 0;
      foreach (var x in source) { s += x; n++; }
      if (n == 0) throw NoElements();
      return (float)(s / n);
    }
    public static double Average(this IEnumerable<double> source) {
      Require(source, "source");
      double s = 0;
      long n = 0;
      foreach (var x in source) { s += x; n++; }
      if (n == 0) throw NoElements();
      return s / n;
    }
    public static double Average<TSource>(this IEnumerable<TSource> source, Func<TSource, int> selector) { return Average(Select(source, selector)); }
    public static double Average<TSource>(this IEnumerable<TSource> source, Func<TSource, long> selector) { return Average(Select(source, selector)); }
    public static float Average<TSource>(this IEnumerable<TSource> source, Func<TSource, float> selector) { return Average(Select(source, selector)); }
    public static double Average<TSource>(this IEnumerable<TSource> source, Func<TSource, double> selector) { return Average(Select(source, selector)); }

    public static TSource Aggregate<TSource>(this IEnumerable<TSource> source, Func<TSource, TSource, TSource> func) {
      Require(source, "source");
      Require(func, "func");
      using (var e = source.GetEnumerator()) {
        if (!e.MoveNext()) throw NoElements();
        TSource acc = e.Current;
        while (e.MoveNext()) acc = func(acc, e.Current);
        return acc;
      }
    }
    public static TAccumulate Aggregate<TSource, TAccumulate>(this IEnumerable<TSource> source, TAccumulate seed, Func<TAccumulate, TSource, TAccumulate> func) {
      Require(source, "source");
      Require(func, "func");
      TAccumulate acc = seed;
      foreach (var x in source) acc = func(acc, x);
      return acc;
    }
    public static TResult Aggregate<TSource, TAccumulate, TResult>(this IEnumerable<TSource> source, TAccumulate seed,
        Func<TAccumulate, TSource, TAccumulate> func, Func<TAccumulate, TResult> resultSelector) {
      Require(resultSelector, "resultSelector");
      return resultSelector(Aggregate(source, seed, func));
    }

    // ---- Conversions ---------------------------------------------------------------
    public static List<TSource> ToList<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      return new List<TSource>(source);
    }
    public static TSource[] ToArray<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      return new List<TSource>(source).ToArray();
    }
    public static Dictionary<TKey, TSource> ToDictionary<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      Require(source, "source");
      Require(keySelector, "keySelector");
      var d = new Dictionary<TKey, TSource>();
      foreach (var x in source) d.Add(keySelector(x), x);
      return d;
    }
    public static Dictionary<TKey, TElement> ToDictionary<TSource, TKey, TElement>(this IEnumerable<TSource> source,
        Func<TSource, TKey> keySelector, Func<TSource, TElement> elementSelector) {
      Require(source, "source");
      Require(keySelector, "keySelector");
      Require(elementSelector, "elementSelector");
      var d = new Dictionary<TKey, TElement>();
      foreach (var x in source) d.Add(keySelector(x), elementSelector(x));
      return d;
    }
    public static IEnumerable<TSource> AsEnumerable<TSource>(this IEnumerable<TSource> source) { return source; }

    // ---- Sets, partitions and joins ---------------------------------------------------
    public static IEnumerable<TSource> Distinct<TSource>(this IEnumerable<TSource> source) {
      Require(source, "source");
      return DistinctIterator(source);
    }
    static IEnumerable<TSource> DistinctIterator<TSource>(IEnumerable<TSource> source) {
      var seen = new Seen<TSource>();
      foreach (var x in source) if (seen.Add(x)) yield return x;
    }
    public static IEnumerable<TSource> Union<TSource>(this IEnumerable<TSource> first, IEnumerable<TSource> second) {
      Require(first, "first");
      Require(second, "second");
      return Distinct(Concat(first, second));
    }
    public static IEnumerable<TSource> Intersect<TSource>(this IEnumerable<TSource> first, IEnumerable<TSource> second) {
      Require(first, "first");
      Require(second, "second");
      return IntersectIterator(first, second, true);
    }
    public static IEnumerable<TSource> Except<TSource>(this IEnumerable<TSource> first, IEnumerable<TSource> second) {
      Require(first, "first");
      Require(second, "second");
      return IntersectIterator(first, second, false);
    }
    static IEnumerable<TSource> IntersectIterator<TSource>(IEnumerable<TSource> first, IEnumerable<TSource> second, bool keep) {
      var other = new Seen<TSource>();
      foreach (var x in second) other.Add(x);
      var given = new Seen<TSource>();
      foreach (var x in first) {
        if (other.Contains(x) == keep && given.Add(x)) yield return x;
      }
    }
    public static IEnumerable<TSource> Skip<TSource>(this IEnumerable<TSource> source, int count) {
      Require(source, "source");
      return SkipIterator(source, count);
    }
    static IEnumerable<TSource> SkipIterator<TSource>(IEnumerable<TSource> source, int count) {
      foreach (var x in source) {
        if (count > 0) { count--; continue; }
        yield return x;
      }
    }
    public static IEnumerable<TSource> Take<TSource>(this IEnumerable<TSource> source, int count) {
      Require(source, "source");
      return TakeIterator(source, count);
    }
    static IEnumerable<TSource> TakeIterator<TSource>(IEnumerable<TSource> source, int count) {
      if (count <= 0) yield break;
      foreach (var x in source) {
        yield return x;
        if (--count == 0) yield break;
      }
    }
    public static IEnumerable<TSource> SkipWhile<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      return SkipWhileIterator(source, predicate);
    }
    static IEnumerable<TSource> SkipWhileIterator<TSource>(IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      bool skipping = true;
      foreach (var x in source) {
        if (skipping && predicate(x)) continue;
        skipping = false;
        yield return x;
      }
    }
    public static IEnumerable<TSource> TakeWhile<TSource>(this IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      Require(source, "source");
      Require(predicate, "predicate");
      return TakeWhileIterator(source, predicate);
    }
    static IEnumerable<TSource> TakeWhileIterator<TSource>(IEnumerable<TSource> source, Func<TSource, bool> predicate) {
      foreach (var x in source) {
        if (!predicate(x)) yield break;
        yield return x;
      }
    }
    public static IEnumerable<TSource> Concat<TSource>(this IEnumerable<TSource> first, IEnumerable<TSource> second) {
      Require(first, "first");
      Require(second, "second");
      return ConcatIterator(first, second);
    }
    static IEnumerable<TSource> ConcatIterator<TSource>(IEnumerable<TSource> first, IEnumerable<TSource> second) {
      foreach (var x in first) yield return x;
      foreach (var x in second) yield return x;
    }
    public static IEnumerable<TResult> Zip<TFirst, TSecond, TResult>(this IEnumerable<TFirst> first, IEnumerable<TSecond> second,
                                                                     Func<TFirst, TSecond, TResult> resultSelector) {
      Require(first, "first");
      Require(second, "second");
      Require(resultSelector, "resultSelector");
      return ZipIterator(first, second, resultSelector);
    }
    static IEnumerable<TResult> ZipIterator<TFirst, TSecond, TResult>(IEnumerable<TFirst> first, IEnumerable<TSecond> second,
                                                                     Func<TFirst, TSecond, TResult> resultSelector) {
      using (var a = first.GetEnumerator())
      using (var b = second.GetEnumerator()) {
        while (a.MoveNext() && b.MoveNext()) yield return resultSelector(a.Current, b.Current);
      }
    }

    // ---- Grouping ---------------------------------------------------------------
    public static IEnumerable<IGrouping<TKey, TSource>> GroupBy<TSource, TKey>(this IEnumerable<TSource> source, Func<TSource, TKey> keySelector) {
      return GroupBy(source, keySelector, x => x);
    }
    public static IEnumerable<IGrouping<TKey, TElement>> GroupBy<TSource, TKey, TElement>(this IEnumerable<TSource> source,
        Func<TSource, TKey> keySelector, Func<TSource, TElement> elementSelector) {
      Require(source, "source");
      Require(keySelector, "keySelector");
      Require(elementSelector, "elementSelector");
      return GroupByIterator(source, keySelector, elementSelector);
    }
    static IEnumerable<IGrouping<TKey, TElement>> GroupByIterator<TSource, TKey, TElement>(IEnumerable<TSource> source,
        Func<TSource, TKey> keySelector, Func<TSource, TElement> elementSelector) {
      // Groups in the order their first element came, elements in source order.
      var groups = new List<Grouping<TKey, TElement>>();
      var byKey = new Dictionary<TKey, Grouping<TKey, TElement>>();
      Grouping<TKey, TElement> nullGroup = null;
      foreach (var x in source) {
        TKey key = keySelector(x);
        Grouping<TKey, TElement> group;
        if (key == null) {
          group = nullGroup;
        } else {
          byKey.TryGetValue(key, out group);
        }
        if (group == null) {
          group = new Grouping<TKey, TElement>(key);
          groups.Add(group);
          if (key == null) {
            nullGroup = group;
          } else {
            byKey.Add(key, group);
          }
        }
        group.items.Add(elementSelector(x));
      }
      foreach (var g in groups) yield return g;
    }

    // ---- Generation -------------------------------------------------------------
    public static IEnumerable<TResult> Empty<TResult>() { return new TResult[0]; }
    public static IEnumerable<int> Range(int start, int count) {
      if (count < 0 || (long)start + count - 1 > int.MaxValue) throw new ArgumentOutOfRangeException("count");
      return RangeIterator(start, count);
    }
    static IEnumerable<int> RangeIterator(int start, int count) {
      for (int i = 0; i < count; i++) yield return start + i;
    }
    public static IEnumerable<TResult> Repeat<TResult>(TResult element, int count) {
      if (count < 0) throw new ArgumentOutOfRangeException("count");
      return RepeatIterator(element, count);
    }
    static IEnumerable<TResult> RepeatIterator<TResult>(TResult element, int count) {
      for (int i = 0; i < count; i++) yield return element;
    }
  }
}
