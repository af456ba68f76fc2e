// Entry of the sample gameplay assembly: the shell calls Init once, Update
// and LateUpdate every frame, ApplicationQuit before it quits.
using System.Collections;
using Engine;
using GameWork;

namespace HotFix_Project {

public static class GameEnter {
    static int frames;

    public static void Init() {
        Util.Log("HotFix_Project: Init (shell build " + AppConst.AppVersion + ")");
        var city = GameObject.Create("City");
        city.AddComponent<Boiler>();
        GameManager.Instance.DoCoroutine(Snowfall());
    }

    public static void Update() {
        frames++;
        if (frames % 10 == 0) Util.Log("HotFix_Project: Update " + frames + " at " + Time.time.ToString("0.0") + " s");
    }

    public static void LateUpdate() {}

    public static void ApplicationQuit() { Util.Log("HotFix_Project: ApplicationQuit after " + frames + " frames"); }

    // A script frame task: resumes every half second.
    static IEnumerator Snowfall() {
        for (int flake = 1; flake <= 3; flake++) {
            yield return new WaitForSeconds(0.5f);
            Util.Log("HotFix_Project: snowfall " + flake);
        }
    }
}

// Receives the socket events that the network manager delivers.
public static class _NetWork {
    public static void OnSocket(object args) { Util.Log("HotFix_Project: socket event " + args); }
}

// A script component on a scene object.
public class Boiler : Behaviour {
    int heat;
    void Awake() { Util.Log("HotFix_Project: Boiler on " + gameObject.name); }
    void Start() { heat = 10; }
    void Update() { heat++; }
    public override string ToString() { return "Boiler(" + heat + ")"; }
}

}
