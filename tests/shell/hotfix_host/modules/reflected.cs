// A module for the reflection host: its one-argument Run, a component with an endless
// routine, and a class whose call-ins count the instances they are made on.
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public void Run(SceneObject host)
        {
            Debug.Log("run by reflection on " + host.name);
            host.AddComponent<Looper>();
        }
    }

    // A routine that never ends by itself: stopped with its component, its finally runs.
    public class Looper : Behaviour
    {
        void OnFirstFrame() { StartRoutine(Loop()); }
        System.Collections.IEnumerator Loop()
        {
            try
            {
                while (true) yield return new Seconds(0.1f);
            }
            finally
            {
                Debug.Log("loop finally ran");
            }
        }
    }

    public class Counter
    {
        static int made;
        int number;
        public Counter() { number = ++made; }
        public void Bump(string text) { Debug.Log("instance " + number + " got " + text); }
    }
}
