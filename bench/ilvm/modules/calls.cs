// The module the host-call benchmark calls into.
namespace Bench {
  public class Target {
    public int count;
    public void Empty() {}
    public void Tick(float dt) { count++; }
    public static void EmptyStatic() {}
    public static void OnMessage(string text) {}
  }
}
