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
        // With the city's bundles in the data folder, the frozen city comes up.
        CityView.Open();
        // The demo names a local game server; without one the sample stays offline.
        string port = System.Environment.GetEnvironmentVariable("NORHAVEN_DEMO_GAME_PORT");
        if (!string.IsNullOrEmpty(port)) {
            AppConst.SocketAddress = "127.0.0.1";
            AppConst.SocketPort = int.Parse(port);
            NetworkManager.Instance.SendConnect();
        }
    }

    public static void Update() {
        frames++;
        if (frames % 10 == 0) Util.Log("HotFix_Project: Update " + frames + " at " + Time.time.ToString("0.0") + " s");
        CityView.Update();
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
    public static void OnSocket(NetArgs args) {
        if (args.proto == Protocal.Connect) {
            Util.Log("HotFix_Project: connected to the game server");
            var body = new ByteBuffer();
            body.WriteString("heat request from the frozen city");
            NetworkManager.Instance.SendMessage(7, body.ToBytes());
            body.Close();
            return;
        }
        if (args.data != null && args.errocode == 0 && CityEvents.Accepts(args.proto)) {
            CityEvents.Receive(args.proto, args.data);
            return;
        }
        if (args.data != null && args.errocode == 0) {
            var reply = new ByteBuffer(args.data);
            Util.Log("HotFix_Project: message " + args.proto + " from the game server: " + reply.ReadString());
            reply.Close();
            return;
        }
        Util.Log("HotFix_Project: socket event " + args.proto + " (error code " + args.errocode + ")");
    }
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
