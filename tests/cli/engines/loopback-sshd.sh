#!/bin/sh
# An OpenSSH server on a loopback port, with a host key and a user key made for it, as the tests
# of the documented GNU parallel run across machines need it. The "machines" machine-a and
# machine-b are this server, reached with `ssh -F DIR/ssh_config` (ssh reads the user's own
# configuration from the home folder of the password file, not from HOME); a command sent to them
# runs in WORK (the machines' shared volume) with BIN first on the PATH (varnelio-batch installed
# there).
#
#   loopback-sshd.sh start DIR PORT WORK BIN   # 77 and the reason when it cannot start
#   loopback-sshd.sh stop DIR
set -u
command=$1
dir=$2

cannot() {
    echo "$*" >&2
    exit 77
}

if [ "$command" = stop ]; then
    pid=$(cat "$dir/sshd.pid" 2> /dev/null)
    # Only the server this folder started: its pid file names it, and it runs sshd.
    if [ -n "$pid" ] && [ "$(cat /proc/"$pid"/comm 2> /dev/null)" = sshd ]; then
        kill "$pid" 2> /dev/null
    fi
    exit 0
fi

port=$3
work=$4
bin=$5
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || cannot "sshd is not installed (Debian's openssh-server)"
command -v ssh > /dev/null 2>&1 || cannot "ssh is not installed (Debian's openssh-client)"
user=$(id -un)
# The server's privilege separation needs its empty folder, which the package's service makes.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
    mkdir -p -m 755 /run/sshd
fi

ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" || cannot "ssh-keygen failed"
ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key" || cannot "ssh-keygen failed"
cp "$dir/user_key.pub" "$dir/authorized_keys"
printf '%s\n' "#!/bin/sh" "cd '$work' && PATH='$bin':\"\$PATH\" exec sh -c \"\$SSH_ORIGINAL_COMMAND\"" \
    > "$dir/enter.sh"
chmod 755 "$dir/enter.sh"
cat > "$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
AllowUsers $user
ForceCommand $dir/enter.sh
CONF
"$sshd" -t -f "$dir/sshd_config" 2> "$dir/sshd.log" || cannot "sshd refuses its configuration: $(cat "$dir/sshd.log")"
# sshd listens before it goes to the background.
"$sshd" -f "$dir/sshd_config" -E "$dir/sshd.log" || cannot "sshd did not start: $(tail -n 1 "$dir/sshd.log")"

echo "[127.0.0.1]:$port $(cut -d ' ' -f 1,2 "$dir/host_key.pub")" > "$dir/known_hosts"
cat > "$dir/ssh_config" <<CONF
Host machine-a machine-b
    HostName 127.0.0.1
    Port $port
    IdentityFile $dir/user_key
    IdentitiesOnly yes
    UserKnownHostsFile $dir/known_hosts
    StrictHostKeyChecking yes
    BatchMode yes
CONF
chmod 600 "$dir/ssh_config"
exit 0
