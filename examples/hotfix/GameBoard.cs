// The demo module's component on "MainGameObject": counts frames, runs a routine with
// waits and puts its state on screen.
using System.Collections;
using Engine;

namespace Hotfix
{
    public class GameBoard : Behaviour
    {
        public PlayerRecord player;
        int frames;
        int ticks;

        void OnCreate()
        {
            Debug.Log("board created");
        }

        void OnFirstFrame()
        {
            Debug.Log("board first frame");
            StartRoutine(Tick());
        }

        void OnFrame()
        {
            frames++;
        }

        IEnumerator Tick()
        {
            while (ticks < 3)
            {
                yield return new Seconds(0.5f);
                ticks++;
                Debug.Log("routine tick " + ticks + " after " + frames + " frames");
            }
        }

        void OnGui()
        {
            Gui.Label(20, 40, 500, 40, "Game module running");
            Gui.Label(20, 80, 500, 40, "frames " + frames + ", routine ticks " + ticks);
            if (player != null)
                Gui.Label(20, 120, 500, 40, "player " + player.name + ", level " + player.level);
        }

        void OnDestroy()
        {
            Debug.Log("board destroyed after " + frames + " frames");
        }
    }
}
