// Run with three parameters: the host's two-argument call finds no such method.
namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static void Run(Engine.SceneObject host, double serverTime, int extra)
        {
            Engine.Debug.Log("three-argument run");
        }
    }
}
