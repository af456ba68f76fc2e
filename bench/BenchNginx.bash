# nginx on loopback for bench/*.sh: source it, then
#   bench_nginx_start DIR PORT 'SERVER AND HTTP LINES'
# writes DIR/nginx.conf (temporary paths under DIR, one access log line per
# request, "URI STATUS BODY_BYTES", in DIR/logs/access.log), starts nginx,
# waits until PORT accepts, and sets NGINX_PID (the caller stops it).
# free_port prints a free loopback port.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

bench_nginx_start() {
  local dir="$1" port="$2" lines="$3"
  mkdir -p "$dir/tmp" "$dir/logs"
  cat > "$dir/nginx.conf" <<CONF
daemon off;
worker_processes 4;
pid $dir/nginx.pid;
error_log $dir/logs/error.log crit;
events { worker_connections 8192; }
http {
  log_format bytes '\$request_uri \$status \$body_bytes_sent';
  access_log $dir/logs/access.log bytes;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  sendfile on;
  keepalive_requests 100000;
  types { }
  default_type application/octet-stream;
$lines
}
CONF
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/logs/error.log" &
  NGINX_PID=$!
  for _ in $(seq 100); do
    if (echo > /dev/tcp/127.0.0.1/"$port") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "bench: nginx did not start on port $port" >&2
  return 1
}
