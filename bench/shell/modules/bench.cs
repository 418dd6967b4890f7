// The benchmark's module: components with an every-frame hook, an empty call-in, and
// skeletal track entries whose complete callback counts.
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static SceneObject Host;
        public static void Run(SceneObject host, double serverTime) { Host = host; }
        public void Run(SceneObject host) { Host = host; }
    }

    public class Ticker : Behaviour
    {
        public int frames;
        void OnFrame() { frames++; }
    }

    public static class Bench
    {
        public static void AddTickers(string count)
        {
            int n = int.Parse(count);
            for (int i = 0; i < n; i++) UnityEnterPoint.Host.AddComponent<Ticker>();
        }

        public static void Empty(string text) { }

        public static int completes;
        public static void WatchEntries(string count)
        {
            int n = int.Parse(count);
            for (int i = 0; i < n; i++)
            {
                TrackEntry entry = SceneObject.Find("Skeleton" + i).GetComponent<SkeletonPlayer>().SetAnimation(0, "beat", true);
                entry.complete = e => completes++;
            }
        }
    }

    // The reflection host's call-ins go to instance methods of a fresh instance.
    public class ReflectedBench
    {
        public void AddTickers(string count) { Bench.AddTickers(count); }
        public void Empty(string text) { }
    }
}
