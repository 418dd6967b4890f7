// A module that probes the host's contract: the redirected component calls, the log
// call, call-ins, routines, exceptions from hooks and JSON.
using System;
using System.Collections;
using Coldfix;
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static SceneObject Host;
        public static double ServerTime;

        public static void Run(SceneObject host, double serverTime)
        {
            Host = host;
            ServerTime = serverTime;
            Debug.Log("run " + host.name + " " + serverTime);
        }
    }

    public class Probe : Behaviour
    {
        public static int creations;
        public int createdAs;
        void OnCreate() { createdAs = ++creations; }
    }

    public class DerivedProbe : Probe { }

    public class Quiet : Behaviour { }

    public class Counter : Behaviour
    {
        public int frames;
        public int firstFrames;
        public int destroys;
        void OnFirstFrame() { firstFrames++; }
        void OnFrame() { frames++; }
        void OnDestroy() { destroys++; Debug.Log("counter destroyed"); }
    }

    public class Faulty : Behaviour
    {
        public int frames;
        void OnFrame()
        {
            frames++;
            if (frames == 2) throw new InvalidOperationException("frame two");
        }
    }

    public class Waiter : Behaviour
    {
        public int ticks;
        public void Begin() { StartRoutine(Ticks()); }
        public void BeginFaulty() { StartRoutine(Breaks()); }
        public static string cleanedUp = "";
        public void BeginLong() { StartRoutine(Long()); }
        IEnumerator Long()
        {
            try
            {
                while (true) yield return null;
            }
            finally
            {
                cleanedUp = "finally ran";
            }
        }
        IEnumerator Ticks()
        {
            ticks++;
            yield return new Seconds(0.5f);
            ticks++;
            yield return null;
            ticks++;
            yield return new NextFrame();
            ticks++;
        }
        IEnumerator Breaks()
        {
            yield return null;
            throw new ArgumentException("routine broke");
        }
    }

    public class Record : UJson
    {
        public string name;
        public int level;
        public float speed;
        public bool active;
        public int[] scores;
        public Record inner;
        public Vector3 place;
    }

    public static class Checks
    {
        // What the checks report back, one line each.
        public static string Result = "";
        static SceneObject Host { get { return UnityEnterPoint.Host; } }

        public static void AddAndFind()
        {
            Probe.creations = 0;
            Probe first = Host.AddComponent<Probe>();
            bool createdInside = Probe.creations == 1 && first.createdAs == 1;
            Probe second = Host.AddComponent<Probe>();
            Probe found = Host.GetComponent<Probe>();
            Result = "inside=" + createdInside + " same=" + (found == first) + " second=" + (found == second);
        }

        public static void BaseDoesNotFindDerived()
        {
            Host.AddComponent<DerivedProbe>();
            Result = "base=" + (Host.GetComponent<Probe>() == null) + " derived=" + (Host.GetComponent<DerivedProbe>() != null) +
                     " missing=" + (Host.GetComponent<Quiet>() == null);
        }

        public static void HostTypes()
        {
            Result = "transform=" + (Host.GetComponent<Transform>() == Host.transform) + " hub=" + (Host.GetComponent<SDKInstance>() != null);
        }

        public static void LogNull() { Debug.Log(null); }

        public static void HostileLabels()
        {
            Gui.Label(float.NaN, float.NaN, float.NaN, float.NaN, "x");
            Gui.Label(1e30f, -1e30f, 1e30f, 1e30f, "y");
            Gui.Label(float.NegativeInfinity, float.PositiveInfinity, float.PositiveInfinity, float.NegativeInfinity, "z");
            Gui.Label(0, 0, 3e9f, 3e9f, new string('w', 100000));
        }

        public static void AddCounter() { Host.AddComponent<Counter>(); }
        public static void AddFaulty() { Host.AddComponent<Faulty>(); Host.AddComponent<Counter>(); }
        public static void StartWaiter() { Host.AddComponent<Waiter>().Begin(); }
        public static void StartFaultyRoutine() { Host.AddComponent<Waiter>().BeginFaulty(); }
        public static void StartLongRoutine() { Host.AddComponent<Waiter>().BeginLong(); }
        public static void StopRoutines() { Host.GetComponent<Waiter>().StopAllRoutines(); Result = Waiter.cleanedUp; }
        public static void Frames()
        {
            Counter c = Host.GetComponent<Counter>();
            Faulty f = Host.GetComponent<Faulty>();
            Waiter w = Host.GetComponent<Waiter>();
            Result = "counter=" + (c == null ? -1 : c.frames) + " faulty=" + (f == null ? -1 : f.frames) + " ticks=" + (w == null ? -1 : w.ticks);
        }

        public static void Unbuilt()
        {
            try
            {
                SDKInstance.OnSDKInitedCallBack ready = SDKInstance.OnSDKInited;
                Result = "no error";
            }
            catch (NotImplementedException e)
            {
                Result = e.Message;
            }
        }

        // The SDK hub as a module reaches it: what OnAdClose heard by the time ShowAd returned.
        public static void ShowAd()
        {
            SDKCalls.Last = "";
            Host.GetComponent<SDKInstance>().ShowAd();
            Result = SDKCalls.Last;
        }

        public static void SendEvents()
        {
            SDKInstance hub = Host.GetComponent<SDKInstance>();
            System.Collections.Generic.Dictionary<string, object> shop = new System.Collections.Generic.Dictionary<string, object>();
            shop["item"] = "sword";
            shop["count"] = 3;
            shop["price"] = 12.5;
            shop["sale"] = true;
            hub.SendTAEvent("shop", shop);
            hub.SendTAEvent("level_up", "level", 7);
            System.Collections.Generic.Dictionary<string, string> step = new System.Collections.Generic.Dictionary<string, string>();
            step["step"] = "3";
            step["name"] = "bridge";
            hub.SendAFEvent("tutorial", step);
            hub.SendAFPurchaseEvent("USD", "4.99", "1");
        }

        public static void Billing(string product)
        {
            SDKInstance hub = Host.GetComponent<SDKInstance>();
            hub.SetGameReady(true);
            Result = hub.LaunchBillingFlow(product) + " " + hub.QuerySkuDetails();
        }

        static Record ReadThroughAReader()
        {
            return Json.JsonMapper.ToObject<Record>(new System.IO.StringReader("{}"));
        }

        // A member whose signature this interpreter cannot bind: an exception, not a crash.
        public static void UnboundSignature()
        {
            try
            {
                ReadThroughAReader();
                Result = "no error";
            }
            catch (Exception e)
            {
                Result = e.GetType().FullName;
            }
        }

        public static void MapJson(string text)
        {
            try
            {
                Record r = Json.JsonMapper.ToObject<Record>(text);
                Result = r.name + "/" + r.level + "/" + r.speed + "/" + r.active + "/" + (r.scores == null ? "-" : r.scores.Length.ToString()) +
                         "/" + (r.inner == null ? "-" : r.inner.name) + "/" + r.place.x + "," + r.place.z;
            }
            catch (ArgumentException e)
            {
                Result = "error: " + e.Message;
            }
        }

        public static void MapJsonReader(string text)
        {
            Record r = Json.JsonMapper.ToObject<Record>(new Json.JsonReader(text));
            Result = r.name + "/" + r.level;
        }

        public static void JsonBack()
        {
            Record r = new Record();
            r.name = "Ada";
            r.level = 3;
            r.scores = new int[] { 1, 2 };
            Result = r.ToJson;
        }
    }

    public class SDKCalls
    {
        public static string Last = "";
        public static void OnAdShow(string state) { Last = "show " + state; }
        public static void OnAdClose(string state) { Last = "close " + state; }
        public static void OnPayMsg(string message) { Last = "pay " + message; }
        public static void Two(string a, string b) { Last = a + "+" + b; }
        public static void Three(string a, string b, string c) { Last = a + "+" + b + "+" + c; }
        public static void Number(int n) { Last = "number " + n; }
    }
}
