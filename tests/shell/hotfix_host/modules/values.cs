// A module that holds engine values that are no engine objects: a load from the resources
// folder with its completion callback (OperationDone) and a skeletal player's track entries
// with their start, complete and end callbacks (TrackEntryCallback).
using System;
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static void Run(SceneObject host, double serverTime) { }
    }

    public class Checks
    {
        public static string Result = "";
        public static string seen = "";
        static ResourceRequest request;
        static SkeletonPlayer player;
        static TrackEntry attack;
        static TrackEntry idle;

        // ---- Operations ----

        public static void Load(string path)
        {
            seen = "";
            request = Resources.LoadAsync(path);
            request.AddCompleted(Loaded);
            Result = "done=" + request.isDone + " progress=" + request.progress;
        }

        static void Loaded(OperationHandle operation)
        {
            ResourceRequest loaded = (ResourceRequest)operation;
            seen += "loaded same=" + (operation == request) + " frame=" + Time.frameCount + " done=" + operation.isDone +
                    " progress=" + operation.progress + " error=" + (loaded.error ?? "none") + ";";
        }

        public static void AddLate()
        {
            request.AddCompleted(operation => seen += "late same=" + (operation == request) + ";");
            Result = seen;
        }

        public static void Instantiate()
        {
            try
            {
                Result = "made " + request.Instantiate().name;
            }
            catch (InvalidOperationException e)
            {
                Result = "refused: " + e.Message;
            }
        }

        public static void State()
        {
            Result = "done=" + request.isDone + " progress=" + request.progress;
        }

        public static void Drop()
        {
            request = null;
        }

        // ---- Track entries ----

        static void Note(string what, TrackEntry entry)
        {
            string who = entry == attack ? "attack" : entry == idle ? "idle" : entry == null ? "null" : "other";
            seen += what + " " + who + " frame=" + Time.frameCount + ";";
        }

        public static void Play()
        {
            seen = "";
            player = SceneObject.Find("Hero").GetComponent<SkeletonPlayer>();
            attack = player.SetAnimation(0, "attack", false);
            attack.start = e =>
            {
                Note("start", e);
                e.start = null;  // a callback may clear itself while it runs
            };
            attack.complete = e => Note("complete", e);
            attack.end = e => Note("end", e);
            player.onEnd = e => Note("player end", e);
            Result = "track=" + attack.trackIndex + " animation=" + attack.animationName + " current=" +
                     (player.GetCurrent(0) == attack) + " stored=" + (attack.end != null);
        }

        public static void Replace()
        {
            Result = "start cleared=" + (attack.start == null);
            idle = player.SetAnimation(0, "idle", true);
            Result += " current=" + (player.GetCurrent(0) == idle) +
                      " missing=" + (player.SetAnimation(1, "nothing", false) == null);
        }

        public static void Stale()
        {
            try
            {
                Result = "time " + attack.trackTime;
            }
            catch (InvalidOperationException e)
            {
                Result = "stale: " + e.Message;
            }
            try
            {
                attack.end = e => Note("never", e);
            }
            catch (InvalidOperationException)
            {
                Result += "; store refused";
            }
            Result += "; idle complete=" + idle.isComplete;
        }
    }
}
