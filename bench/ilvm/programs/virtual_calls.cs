// Virtual and interface calls through arrays of mixed types.
using System;

interface IStep { int Step(int v); }
abstract class Op { public abstract int Apply(int v); public virtual int Weight() { return 1; } }
class AddOp : Op, IStep { public override int Apply(int v) { return v + 3; } public int Step(int v) { return v ^ 5; } }
class MulOp : Op, IStep { public override int Apply(int v) { return v * 3; } public override int Weight() { return 2; } public int Step(int v) { return v + 1; } }
class ShiftOp : Op, IStep { public override int Apply(int v) { return v >> 1; } public int Step(int v) { return v - 2; } }

class VirtualCalls {
  static void Main() {
    Op[] ops = { new AddOp(), new MulOp(), new ShiftOp(), new AddOp() };
    IStep[] steps = { new ShiftOp(), new AddOp(), new MulOp() };
    int v = 1;
    long weights = 0;
    for (int i = 0; i < 6000000; i++) {
      Op op = ops[i & 3];
      v = op.Apply(v) & 0xFFFFF;
      weights += op.Weight();
      v = steps[i % 3].Step(v);
    }
    Console.WriteLine("virtual calls " + v + " " + weights);
  }
}
