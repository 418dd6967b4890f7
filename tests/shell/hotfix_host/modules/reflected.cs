// A module for the reflection host: its one-argument Run, a component with an endless
// routine, a class whose call-ins count the instances they are made on, and engine values
// polled without callbacks.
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

    // Operations and track entries under mono: their members work, their callbacks are the
    // interpreter's.
    public class Values
    {
        static ResourceRequest request;
        static TrackEntry entry;

        public void Load(string path)
        {
            request = Resources.LoadAsync(path);
            Debug.Log("load done=" + request.isDone);
            try
            {
                request.AddCompleted(operation => Debug.Log("never"));
            }
            catch (System.NotImplementedException)
            {
                Debug.Log("completion callbacks are the interpreter's");
            }
        }

        public void Poll(string unused)
        {
            Debug.Log("polled done=" + request.isDone + " progress=" + request.progress + " made " +
                      request.Instantiate().name);
        }

        public void Play(string unused)
        {
            SkeletonPlayer player = SceneObject.Find("Hero").GetComponent<SkeletonPlayer>();
            entry = player.SetAnimation(0, "attack", false);
            Debug.Log("entry same=" + (player.GetCurrent(0) == entry) + " animation=" + entry.animationName);
        }

        public void Stale(string unused)
        {
            SceneObject.Find("Hero").GetComponent<SkeletonPlayer>().ClearTrack(0);
            try
            {
                Debug.Log("time " + entry.trackTime);
            }
            catch (System.InvalidOperationException e)
            {
                Debug.Log("stale: " + e.Message);
            }
        }
    }
}
