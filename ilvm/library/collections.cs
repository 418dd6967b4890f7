// Collections of the standard library that are thin over the bound ones.
using System.Collections.Generic;

namespace System.Collections.ObjectModel {
  // A read-only view of a list: reads go to the list, writes raise.
  public class ReadOnlyCollection<T> : IList<T>, IReadOnlyList<T> {
    readonly IList<T> list;

    public ReadOnlyCollection(IList<T> list) {
      if (list == null) throw new ArgumentNullException("list");
      this.list = list;
    }

    public int Count { get { return list.Count; } }
    public T this[int index] { get { return list[index]; } }
    T IList<T>.this[int index] {
      get { return list[index]; }
      set { throw ReadOnly(); }
    }
    public bool Contains(T value) { return list.Contains(value); }
    public int IndexOf(T value) { return list.IndexOf(value); }
    public void CopyTo(T[] array, int index) { list.CopyTo(array, index); }
    public IEnumerator<T> GetEnumerator() { return list.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return list.GetEnumerator(); }
    bool ICollection<T>.IsReadOnly { get { return true; } }

    static Exception ReadOnly() { return new NotSupportedException("Collection is read-only."); }
    void ICollection<T>.Add(T value) { throw ReadOnly(); }
    void ICollection<T>.Clear() { throw ReadOnly(); }
    bool ICollection<T>.Remove(T value) { throw ReadOnly(); }
    void IList<T>.Insert(int index, T value) { throw ReadOnly(); }
    void IList<T>.RemoveAt(int index) { throw ReadOnly(); }
  }
}
