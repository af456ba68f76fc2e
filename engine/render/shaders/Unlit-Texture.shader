// Opaque meshes: texture times vertex colour times _Color, no blending.
#shader "Unlit/Texture"
#queue 2000
#pass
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
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = vec4((texture(_MainTex, v_uv) * v_color).rgb, 1.0);
}
