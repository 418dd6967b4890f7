// The demo game module: the entry point the host calls, and the class that receives SDK
// results by name.
namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static double StartedAt;

        public static void Run(object host, double serverTime)
        {
            StartedAt = serverTime;
            System.Console.WriteLine("game module started, server time " + serverTime);
        }
    }

    public class SDKCalls
    {
        public static string LastMessage = "";

        public static void OnAdShow(string state) { LastMessage = "show " + state; }
        public static void OnAdClose(string state) { LastMessage = "close " + state; }
        public static void OnPayMsg(string message) { LastMessage = "pay " + message; }
    }
}
