// A module that drives the interface kit through its host fields: it takes the kit's
// components from scene objects, stores its callbacks and plain fields, and reports what
// the kit calls it with.
using Coldfix;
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
        static ImageDrager drager;

        public static void BindDrag()
        {
            drager = SceneObject.Find("Item").GetComponent<ImageDrager>();
            drager.cellId = 7;
            drager.siblingIndex = 1;
            drager.parentPanel = SceneObject.Find("Layer").GetComponent<RectTransform>();
            drager.OnEndDragCall = Ended;
            drager.OnBeginDragCall = Ended;
            drager.OnBeginDragCall = null;
            Result = "end=" + (drager.OnEndDragCall != null) + " begin=" + (drager.OnBeginDragCall == null);
        }

        static void Ended(ImageDrager self)
        {
            Result = "ended same=" + (self == drager) + " cell=" + self.cellId + " sibling=" + self.siblingIndex +
                     " layer=" + (self.parentPanel.transform == SceneObject.Find("Layer").transform) +
                     " disabled=" + self.disableDrag + " forced=" + self.isForceOutParentPanel;
        }

        public static void BindFaulty()
        {
            drager = SceneObject.Find("Item").GetComponent<ImageDrager>();
            drager.parentPanel = SceneObject.Find("Layer").GetComponent<RectTransform>();
            drager.OnBeginDragCall = Faulty;
        }

        static void Faulty(ImageDrager self)
        {
            throw new System.InvalidOperationException("no drag today");
        }

        public static void DisableDrag()
        {
            drager.disableDrag = true;
            drager.isForceOutParentPanel = true;
        }

        public static void BindPointers()
        {
            Result = "";
            SceneObject.Find("Region").GetComponent<PointerRegionChecker>().OnRegionCall = s => Result += "region " + s + ";";
            PointerChecker checker = SceneObject.Find("Hover").GetComponent<PointerChecker>();
            checker.OnPointerEnterCall = () => Result += "enter;";
            checker.OnPointerExitCall = () => Result += "exit;";
        }

        public static void Radius()
        {
            RangeDefinition range = SceneObject.Find("Range").GetComponent<RangeDefinition>();
            float before = range.radius;
            range.radius = 5.5f;
            Result = "radius " + before + " -> " + range.radius;
        }

        public static void MissingDrager()
        {
            try
            {
                ImageDrager none = SceneObject.Find("Layer").GetComponent<ImageDrager>();
                Result = "found=" + (none != null);
                none.cellId = 1;
            }
            catch (System.NullReferenceException)
            {
                Result += " null";
            }
        }
    }
}
