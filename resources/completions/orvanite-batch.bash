# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for orvanite-batch
_orvanite_batch()
{
    local cur prev words cword
    _init_completion -n = || return

    case $prev in
        -o | --output)
            _filedir -d
            return
            ;;
        --report)
            _filedir '@(csv|json|jsonl)'
            return
            ;;
        --words | --cache | --files-from)
            _filedir
            return
            ;;
        --lang)
            COMPREPLY=($(compgen -W "$(orvanite-batch --list-dictionaries 2>/dev/null | cut -f1)" -- "$cur"))
            return
            ;;
        --ext)
            COMPREPLY=($(compgen -W 'docx odt doc rtf' -- "$cur"))
            return
            ;;
        -j | --jobs | --shard | --author)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --output --in-place --ext --lang --words --no-user-words
            --report --resume --files-from --null --dry-run --jobs --quiet --shard --cache --no-cache
            --track-changes --author --list-dictionaries' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _orvanite_batch orvanite-batch
