// Placeholder translation unit so the script library exists before its runtime does.
namespace norhaven::script {
int scriptLayerVersion() { return 0; }
}
