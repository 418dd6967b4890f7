// A module for the reflection host: its one-argument Run, and a class whose call-ins count
// the instances they are made on.
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public void Run(SceneObject host) { Debug.Log("run by reflection on " + host.name); }
    }

    public class Counter
    {
        static int made;
        int number;
        public Counter() { number = ++made; }
        public void Bump(string text) { Debug.Log("instance " + number + " got " + text); }
    }
}
