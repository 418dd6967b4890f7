// The demo map: copied into the scene from its bundle once the module starts. CityMap sits
// on the map's root: it tells the markers' culling whenever the camera has moved (the
// camera is panned and zoomed by the player's drags and wheel) and puts the map's state on
// screen. BeaconReport sits on the beacon's animated object and logs the reports its
// sprite animation's state behaviours send there.
using Coldfix;
using Engine;

namespace Hotfix
{
    public class CityMap : Behaviour
    {
        public const string BundleFile = "map_demo.ab";
        public const string PrefabName = "DemoMap";

        Transform cameraTransform;
        CullTest markers;
        Vector3 lastPosition;
        Quaternion lastRotation;
        int recomputes;

        // Loads the map from the downloaded bundle and hides the launcher behind it; null
        // (after an error line) when the bundle or its prefab is missing.
        public static CityMap Open()
        {
            AssetBundle bundle = AssetBundle.LoadFromFile(Application.persistentDataPath + "/" + BundleFile);
            if (bundle == null)
                return null;
            SceneObject map = bundle.InstantiatePrefab(PrefabName);
            bundle.Unload();
            if (map == null)
                return null;
            SceneObject launcher = SceneObject.Find("VersionUpdater");
            if (launcher != null)
                launcher.SetActive(false);
            SceneObject.Find(PrefabName + "/Beacon").AddComponent<BeaconReport>();
            Debug.Log("map: " + PrefabName + " loaded from " + BundleFile);
            return map.AddComponent<CityMap>();
        }

        void OnCreate()
        {
            cameraTransform = SceneObject.Find(PrefabName + "/MapCamera").transform;
            markers = SceneObject.Find(PrefabName + "/Markers").GetComponent<CullTest>();
            lastPosition = cameraTransform.position;
            lastRotation = cameraTransform.rotation;
        }

        void OnFrame()
        {
            Vector3 p = cameraTransform.position;
            Quaternion r = cameraTransform.rotation;
            bool moved = p.x != lastPosition.x || p.y != lastPosition.y || p.z != lastPosition.z ||
                         r.x != lastRotation.x || r.y != lastRotation.y || r.z != lastRotation.z || r.w != lastRotation.w;
            if (!moved)
                return;
            markers.camMoved = true;
            recomputes++;
            lastPosition = p;
            lastRotation = r;
        }

        void OnGui()
        {
            Vector3 p = cameraTransform.position;
            Gui.Label(20, 860, 500, 40, "camera " + Round(p.x) + ", " + Round(p.y) + ", " + Round(p.z) +
                                        "; markers rechecked " + recomputes + "x");
            Gui.Label(20, 900, 500, 40, "beacon: " + (BeaconReport.Reports.Length == 0 ? "waiting" : BeaconReport.Reports));
        }

        static string Round(float value)
        {
            return (System.Math.Round(value * 10) / 10).ToString();
        }
    }

    public class BeaconReport : Behaviour
    {
        public static string Reports = "";

        // The state behaviour's message: 1 when the animation has started, 2 when it has
        // played to its end once.
        void OnStateMachineChanged(int status)
        {
            string report = status == 1 ? "started" : status == 2 ? "completed" : "status " + status;
            Reports += (Reports.Length == 0 ? "" : ", ") + report;
            Debug.Log("map: beacon animation " + report);
        }

        // The plain state messages, sent on every entry and once at the clip's first end.
        void OnStateEnter()
        {
            Debug.Log("map: beacon state entered");
        }

        void OnStatePlayEnd()
        {
            Debug.Log("map: beacon state played to its end");
        }
    }
}
