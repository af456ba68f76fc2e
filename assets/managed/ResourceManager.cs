// The callback form of ResourceManager.Initialize.
namespace GameWork {

public partial class ResourceManager {
    /// <summary>Initialize, then calls initOK if this call read the manifest (not on a repeated call).</summary>
    public void Initialize(string manifestName, System.Action initOK) {
        if (__InitializeNow(manifestName) && initOK != null) initOK();
    }
}

}
