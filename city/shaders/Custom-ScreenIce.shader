// The ice overlay of bad weather: frost drawn over the whole screen. "_Aplha"
// is its opacity; "_RefractionIntensity" ripples the frost's texture
// coordinates and thickens it towards the edges (the overlay has no image of
// the city below it to bend).
#shader "Custom/ScreenIce"
#queue 3000
#pass
#blend SrcAlpha OneMinusSrcAlpha, One OneMinusSrcAlpha
#vertex
uniform mat4 nh_MatrixVP;
uniform vec4 _Color;
layout(location = 0) in vec3 nh_Position;
layout(location = 1) in vec4 nh_Color;
layout(location = 2) in vec2 nh_UV0;
out vec4 v_color;
out vec2 v_uv;
void main() {
    gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0);
    v_color = nh_Color * _Color;
    v_uv = nh_UV0;
}
#fragment
uniform sampler2D _MainTex;
uniform float _Aplha;
uniform float _RefractionIntensity;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 wobble = vec2(sin(v_uv.y * 40.0), cos(v_uv.x * 36.0)) * 0.004 * _RefractionIntensity;
    vec4 frost = texture(_MainTex, v_uv + wobble);
    float edge = 1.0 - smoothstep(0.0, 0.5, min(min(v_uv.x, 1.0 - v_uv.x), min(v_uv.y, 1.0 - v_uv.y)));
    float a = clamp(frost.a * (0.7 + 0.6 * _RefractionIntensity * edge), 0.0, 1.0) * _Aplha;
    fragColor = vec4(frost.rgb, a) * v_color;
}
