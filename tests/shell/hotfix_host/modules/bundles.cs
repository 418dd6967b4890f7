// A module that loads asset bundles through the host API and reports what it gets back.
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

        public static void Load(string file)
        {
            AssetBundle bundle = AssetBundle.LoadFromFile(Application.persistentDataPath + "/" + file);
            if (bundle == null)
            {
                Result = "no bundle";
                return;
            }
            SceneObject missing = bundle.InstantiatePrefab("NoSuchPrefab");
            SceneObject map = bundle.InstantiatePrefab("DemoMap");
            bundle.Unload();
            Result = "missing=" + (missing == null) + " map=" + (map != null ? map.name : "null");
            try
            {
                bundle.InstantiatePrefab("DemoMap");
                Result += " after unload: copied";
            }
            catch (System.NullReferenceException e)
            {
                Result += " after unload: " + e.Message;
            }
        }
    }
}
