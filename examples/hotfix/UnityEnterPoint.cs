// The demo game module: the entry point the host calls, and the class that receives SDK
// results by name.
using System.Collections.Generic;
using Coldfix;
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static double StartedAt;

        // The interpreter host's entry: the host object and the server time.
        public static void Run(SceneObject host, double serverTime)
        {
            StartedAt = serverTime;
            Debug.Log("game module started on \"" + host.name + "\", server time " + serverTime);
            Start(host);
        }

        // The reflection host's entry: the host object only.
        public void Run(SceneObject host)
        {
            Debug.Log("game module started on \"" + host.name + "\" by reflection");
            Start(host);
        }

        static void Start(SceneObject host)
        {
            GameBoard board = host.AddComponent<GameBoard>();
            Debug.Log("board found again: " + (host.GetComponent<GameBoard>() == board));

            AppConfig config = AppConfig.inst;
            if (config != null)
                Debug.Log("languages: " + string.Join(",", config.languages));

            Vector3 place = new Vector3();
            place.x = 1.5f;
            place.y = -2f;
            host.transform.position = place;
            Vector3 placed = host.transform.position;
            Debug.Log("host placed at " + placed.x + "," + placed.y + "," + placed.z);

            List<Unit> units = new List<Unit>();
            units.Add(new Unit("archer", 30));
            units.Add(new Unit("knight", 50));
            units.Add(new Unit("scout", 10));
            units.Sort((a, b) => a.power.CompareTo(b.power));
            string order = "";
            foreach (Unit u in units) order += (order.Length == 0 ? "" : " < ") + u.name;
            Debug.Log("units by power: " + order);

            PlayerRecord player = PlayerRecord.Parse("{\"name\":\"Ada\",\"level\":7,\"gold\":1250.5,\"titles\":[\"founder\",\"scout\"]}");
            Debug.Log("player " + player.name + " level " + player.level + " titles " + player.titles.Length);
            board.player = player;

            CityMap.Open();
            UseSdks(host);
        }

        // The SDK hub: an analytics and an attribution event, then a rewarded video whose
        // outcome arrives as SDKCalls.OnAdClose.
        static void UseSdks(SceneObject host)
        {
            SDKInstance hub = host.GetComponent<SDKInstance>();
            if (hub == null)
                return;
            Dictionary<string, object> start = new Dictionary<string, object>();
            start["player"] = "Ada";
            start["level"] = 7;
            hub.SendTAEvent("module_start", start);
            hub.SendAFPurchaseEvent("USD", "0.99", "1");
            hub.ShowAd();
        }
    }

    public class Unit
    {
        public string name;
        public int power;

        public Unit(string name, int power)
        {
            this.name = name;
            this.power = power;
        }
    }

    public class PlayerRecord : UJson
    {
        public string name;
        public int level;
        public double gold;
        public string[] titles;

        public static PlayerRecord Parse(string json)
        {
            return _FromJson<PlayerRecord>(json);
        }
    }

    public class SDKCalls
    {
        public static string LastMessage = "";

        public static void OnAdShow(string state) { LastMessage = "show " + state; Debug.Log("ad shown: " + state); }
        public static void OnAdClose(string state) { LastMessage = "close " + state; Debug.Log("ad closed: " + state); }
        public static void OnPayMsg(string message) { LastMessage = "pay " + message; Debug.Log("pay message: " + message); }
    }
}
