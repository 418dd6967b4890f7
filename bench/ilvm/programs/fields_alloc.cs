// Field access and small allocations: a linked list rebuilt many times, objects with
// several fields updated in place.
using System;

class Particle {
  public int X, Y, Vx, Vy, Life;
  public Particle Next;
}

class FieldsAlloc {
  static void Main() {
    long checksum = 0;
    for (int round = 0; round < 1000; round++) {
      Particle head = null;
      for (int i = 0; i < 5000; i++) {
        var p = new Particle();
        p.X = i; p.Y = round; p.Vx = i & 3; p.Vy = 1; p.Life = 10;
        p.Next = head;
        head = p;
      }
      for (int step = 0; step < 3; step++) {
        for (Particle p = head; p != null; p = p.Next) {
          p.X += p.Vx; p.Y += p.Vy; p.Life--;
        }
      }
      for (Particle p = head; p != null; p = p.Next) checksum += p.X + p.Y + p.Life;
    }
    Console.WriteLine("fields alloc " + checksum);
  }
}
