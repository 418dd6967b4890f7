// The smallest game module: what the host calls, and one component.
using Engine;

namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static void Run(SceneObject host, double serverTime)
        {
            Debug.Log("sample module running on " + host.name);
            host.AddComponent<Greeter>();
        }
    }

    public class Greeter : Behaviour
    {
        void OnGui()
        {
            Gui.Label(20, 20, 400, 40, "Hello from the game module");
        }
    }

    public class SDKCalls
    {
        public static void OnAdShow(string state) { Debug.Log("ad shown: " + state); }
        public static void OnAdClose(string state) { Debug.Log("ad closed: " + state); }
        public static void OnPayMsg(string message) { Debug.Log("pay message: " + message); }
    }
}
