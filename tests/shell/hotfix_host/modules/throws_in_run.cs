// Run raises: the host logs it with its stack text and the game goes on without it.
namespace Hotfix
{
    public class UnityEnterPoint
    {
        public static void Run(Engine.SceneObject host, double serverTime)
        {
            Deeper();
        }

        static void Deeper()
        {
            throw new System.InvalidOperationException("no map data");
        }
    }
}
