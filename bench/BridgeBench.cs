// Gameplay side of the bridge benchmark: an entry whose per-frame methods do
// almost nothing, and loops over one shell member called both ways.
namespace HotFix_Project {

public static class GameEnter {
    public static int ticks;
    public static void Init() { GameWork.Util.Log("bridge bench ready"); }
    public static void Update() { ticks++; }
    public static void LateUpdate() { ticks++; }

    public static int BoundLoop(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) sum += GameWork.AppConst.SocketPort;
        return sum;
    }
    public static int ReflectedLoop(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) sum += System.Convert.ToInt32(Engine.Bridge.GetStatic("GameWork.AppConst", "SocketPort"));
        return sum;
    }
}

}
